// Writes a sample of the files interrupted commits leave once settled (see tests/jet/crash_sweep.h)
// for the other readers to read, with the old and the new file of each commit beside them, and
// prints the table of every point tried and its outcome. Exits with 1 when a point left neither
// the old record nor the new one.
// usage: crash_files OUTDIR
// Writes OUTDIR/K-old.mdb and OUTDIR/K-new.mdb for each commit K, OUTDIR/K-N.mdb for the sample,
// and OUTDIR/manifest.tsv: "commit K PASSWORD COLUMN,..." per commit, then "file NAME K old|new POINT"
// per sample file, fields separated by tabs.
#include <fstream>
#include <iostream>
#include <string>

#include "crash_sweep.h"

namespace {

void write(const std::string& path, const jet::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: crash_files OUTDIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    std::ofstream manifest(dir + "/manifest.tsv");
    crashsweep::Table table;
    int points = 0, wrong = 0, sampled = 0, k = 0;
    for (const crashsweep::Commit& commit : crashsweep::commits()) {
        ++k;
        const crashsweep::Expected expected = crashsweep::expectedOf(commit);
        const std::string id = std::to_string(k);
        write(dir + "/" + id + "-old.mdb", expected.files.front());
        write(dir + "/" + id + "-new.mdb", expected.files.back());
        std::string columns;
        for (const auto& [name, value] : expected.oldRecord) columns += (columns.empty() ? "" : ",") + name;
        manifest << "commit\t" << id << "\ttv5q06\t" << columns << "\n";
        int others = 0;
        crashsweep::sweep(commit, [&](const crashsweep::Outcome& o) {
            ++points;
            table.add(commit, expected, o);
            const bool right = crashsweep::right(expected, o);
            if (!right) {
                ++wrong;
                std::cout << "WRONG " << commit.kind << ": " << o.point.what << ", " << o.point.how << " " << o.point.settleHow << ": "
                          << o.error << "\n";
                return;
            }
            // A stop before each change with all that was written kept (a crashed process), a page
            // write cut short inside a sector, and one in so many of the other points (power cuts,
            // second faults, stops while settling): the readers read whole files, one process each.
            const std::string& how = o.point.how;
            const bool chosen = !o.point.settleStop &&
                                (how.rfind("power cut: all ", 0) == 0 || how == "power cut: nothing pending" ||
                                 (o.point.what.rfind("write page", 0) == 0 && how.rfind("cut at byte", 0) == 0 &&
                                  o.point.what.find("put-back") == std::string::npos));
            if (!chosen && ++others % 500 != 1) return;
            const std::string name = id + "-" + std::to_string(++sampled) + ".mdb";
            write(dir + "/" + name, o.settled);
            manifest << "file\t" << name << "\t" << id << "\t" << (o.fileState == 0 ? "old" : "new") << "\t" << commit.kind
                     << (commit.version == jet::Version::Jet3 ? ", Jet 3: " : ", Jet 4: ") << o.point.what << ", " << o.point.how
                     << (o.point.settleStop ? "; settling stopped at " + o.point.settleHow : std::string()) << "\n";
        });
    }
    table.print(std::cout);
    std::cout << "\ncrash_files: " << points << " points tried, " << wrong << " wrong; " << sampled << " files written for the readers\n";
    return wrong ? 1 : 0;
}
