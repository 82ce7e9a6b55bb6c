// libFuzzer target: opens a mutated database (without a password, or with the one the sample file
// that has a password uses), reads every table's first row and edits it, with one I/O fault armed
// by the input's hash. Any error must surface as an exception; a crash, hang, access outside the
// file, or an edit that fails yet changes the file is a finding.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "jet/database.h"
#include "platform/fake/memory_file.h"

namespace {

// The password of the sample file withPasswordV2000.mdb.
constexpr const char* kSamplePassword = "password";

std::uint64_t hashOf(const std::uint8_t* data, std::size_t size) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

// None, or one fault at one of the next few operations of its kind: a single fault, so that a
// failed commit can always put its page back.
void armOneFault(fake::FaultPlan& plan, std::uint64_t h) {
    const int nth = 1 + static_cast<int>((h >> 8) % 4);
    switch (h % 6) {
        case 1: plan.failRead(nth); break;
        case 2: plan.failWrite(nth); break;
        case 3: plan.tearWrite(nth); break;
        case 4: plan.corruptWrite(nth); break;
        case 5: plan.failFlush(nth); break;
        default: break;
    }
}

std::unique_ptr<jet::Database> open(fake::MemoryFile& file, std::string& password) {
    try {
        password.clear();
        return std::make_unique<jet::Database>(file, "fuzz.mdb", password);
    } catch (const jet::PasswordError&) {
        password = kSamplePassword;
        return std::make_unique<jet::Database>(file, "fuzz.mdb", password);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fake::MemoryFile file(fake::FileBytes(data, data + size), "fuzz.mdb");
    file.abortOnWritePastEnd();  // the engine writes whole pages inside the file; anything else is a bug
    bool armed = false;
    try {
        std::string password;
        auto db = open(file, password);
        int tables = 0;
        for (const std::string& name : db->tableNames()) {
            if (++tables > 4) break;
            try {
                jet::TableDef t = db->table(name);
                auto row = db->firstRow(t);
                if (!row) continue;
                std::vector<jet::Change> changes;
                for (const auto& c : t.columns) {
                    (void)db->value(t, *row, c);
                    if (changes.size() < 3) changes.push_back({c.name, changes.size() % 2 ? "x" : std::string(40, 'y')});
                }
                if (!armed) armOneFault(file.faults(), hashOf(data, size));
                armed = true;
                const fake::FileBytes before = file.bytes();
                try {
                    db->update(t, *row, changes);
                } catch (const platform::Error&) {
                    if (file.bytes() != before) std::abort();  // a failed edit must leave the file as it was
                    continue;
                }
                try {
                    // What was written must open again.
                    jet::Database again(file, "fuzz.mdb", password);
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
