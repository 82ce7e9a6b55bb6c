// Open + first row + edit of six columns + commit on a new settings database, as the hand-off does.
#include <benchmark/benchmark.h>

#include <cstdio>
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

void editSix(platform::RandomAccessFile& file, int i) {
    jet::Database db(file, "Variables.dor", "tv5q06");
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

// The same on a real file: open, read, one page write and fsync, read back, close.
void BM_EditCommitOnDisk(benchmark::State& state) {
    auto path = std::filesystem::temp_directory_path() / ("bench-variables-" + std::to_string(state.range(0)) + ".dor");
    {
        auto bytes = newDatabase(state.range(0) == 3 ? jet::Version::Jet3 : jet::Version::Jet4);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    int i = 0;
    for (auto _ : state) {
        auto file = platform::openNativeFile(path.string(), platform::FileAccess::ReadWrite);
        editSix(*file, i++);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_EditCommitOnDisk)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
