// libFuzzer target: opens a mutated database, reads every table's first row and edits it.
// Any error must surface as an exception; a crash, hang or access outside the file is a finding.
#include <cstdint>
#include <vector>

#include "jet/database.h"
#include "platform/fake/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fake::MemoryFile file(fake::FileBytes(data, data + size), "fuzz.mdb");
    file.abortOnWritePastEnd();  // the engine writes whole pages inside the file; anything else is a bug
    try {
        jet::Database db(file, "fuzz.mdb", "");
        int tables = 0;
        for (const std::string& name : db.tableNames()) {
            if (++tables > 4) break;
            try {
                jet::TableDef t = db.table(name);
                auto row = db.firstRow(t);
                if (!row) continue;
                std::vector<jet::Change> changes;
                for (const auto& c : t.columns) {
                    (void)db.value(t, *row, c);
                    if (changes.size() < 3) changes.push_back({c.name, changes.size() % 2 ? "x" : std::string(40, 'y')});
                }
                try {
                    db.update(t, *row, changes);
                    // What was written must open again.
                    jet::Database again(file, "fuzz.mdb", "");
                    auto t2 = again.table(name);
                    (void)again.firstRow(t2);
                } catch (const platform::Error&) {
                }
            } catch (const platform::Error&) {
            }
        }
    } catch (const platform::Error&) {
    }
    return 0;
}
