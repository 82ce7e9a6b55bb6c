// Open + first row + edit of six columns + commit on a new settings database, as the hand-off does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "jet/builder.h"
#include "jet/database.h"
#include "platform/fake/memory_file.h"
#include "platform/file.h"

namespace {

// `typed`: the term and level as Integer, the drive flag as Yes/No, an AutoNumber key and a
// Date/Time column, as a course's own table may have them.
jet::Bytes newDatabase(jet::Version version, bool typed = false) {
    jet::SettingsDatabaseOptions options;
    options.version = version;
    options.password = "tv5q06";
    if (typed) {
        options.columns.clear();
        for (const char* definition : {"ID:AutoNumber", "CDPath:Text(255)", "Practicetype:Text(50)", "TermSelected:Integer",
                                 "LevelSelected:Integer", "HDPath:Text(255)", "WinSys:Text(255)", "CDDrive:Text(1)",
                                 "CDDriveSpecified:YesNo", "Installed:DateTime"})
            options.columns.push_back(jet::parseSettingsColumn(definition));
    }
    return jet::createSettingsDatabase(options);
}

void editSix(platform::RandomAccessFile& file, int i, jet::Journal* journal = nullptr) {
    jet::Database db(file, "Variables.dor", "tv5q06", journal);
    jet::TableDef t = db.table("Variables");
    auto row = db.firstRow(t);
    std::string n = std::to_string(i % 10);
    db.update(t, *row,
              {{"CDPath", "C:\\Program Files\\Tavimo06\\English" + n + "\\"}, {"Practicetype", "En"}, {"TermSelected", n},
               {"LevelSelected", "5"}, {"HDPath", "C:\\Program Files\\Tavimo06\\"}, {"WinSys", "C:\\WINDOWS\\system32"}});
}

// Arg 3 / 4: the all-Text table of Jet 3 / Jet 4; 13 / 14: the typed table, whose term and level
// are converted into Integer columns.
void BM_EditCommitInMemory(benchmark::State& state) {
    const bool typed = state.range(0) > 10;
    fake::MemoryFile file(newDatabase(state.range(0) % 10 == 3 ? jet::Version::Jet3 : jet::Version::Jet4, typed));
    state.SetLabel(typed ? "typed table" : "all-Text table");
    int i = 0;
    for (auto _ : state) editSix(file, i++);
}
BENCHMARK(BM_EditCommitInMemory)->Arg(3)->Arg(13)->Arg(4)->Arg(14)->Unit(benchmark::kMicrosecond);

// The same on a real file, as the launcher and settingsdb set do it: open (settling a journal left
// behind, which looks for one), read, record the page in the journal and fsync it and its folder,
// one page write and fsync, read back, remove the journal and fsync the folder, close. Second
// argument 0: without the journal, as commits were before it (open, read, one page write and
// fsync, read back, close). The file lies in BENCH_DIR, or else in the system's temporary folder
// (which must be on a disk, not in memory). Compare the two with --benchmark_enable_random_interleaving.
void BM_EditCommitOnDisk(benchmark::State& state) {
    const bool journal = state.range(1) != 0;
    state.SetLabel(journal ? "journal" : "no journal");
    const char* dir = std::getenv("BENCH_DIR");
    auto path = (dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path()) /
                ("bench-variables-" + std::to_string(state.range(0)) + "-" + std::to_string(state.range(1)) + ".dor");
    {
        auto bytes = newDatabase(state.range(0) == 3 ? jet::Version::Jet3 : jet::Version::Jet4);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    int i = 0;
    for (auto _ : state) {
        if (journal) {
            jet::WritableFile w = jet::openForWriting(platform::nativeFiles(), path.string());
            editSix(*w.file, i++, w.journal.get());
        } else {
            auto file = platform::openNativeFile(path.string(), platform::FileAccess::ReadWrite);
            editSix(*file, i++);
        }
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_EditCommitOnDisk)->Args({3, 0})->Args({3, 1})->Args({4, 0})->Args({4, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
