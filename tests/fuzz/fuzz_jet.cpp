// libFuzzer target: opens a mutated database, reads every table's first row and edits it.
// Any error must surface as an exception; a crash, hang or access outside the file is a finding.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "jet/database.h"

namespace {

class FuzzFile final : public platform::RandomAccessFile {
public:
    FuzzFile(const std::uint8_t* data, std::size_t size) : bytes(data, data + size) {}
    std::uint64_t size() override { return bytes.size(); }
    void readAt(std::uint64_t offset, void* buffer, std::size_t n) override {
        if (offset > bytes.size() || n > bytes.size() - offset) throw platform::Error("read past the end");
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), n, static_cast<std::uint8_t*>(buffer));
    }
    void writeAt(std::uint64_t offset, const void* buffer, std::size_t n) override {
        // The engine writes whole pages inside the file; anything else is a bug.
        if (offset > bytes.size() || n > bytes.size() - offset) std::abort();
        const auto* in = static_cast<const std::uint8_t*>(buffer);
        std::copy_n(in, n, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    void flush() override {}
    std::vector<std::uint8_t> bytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzFile file(data, size);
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
