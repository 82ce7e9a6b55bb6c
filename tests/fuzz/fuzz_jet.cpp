// libFuzzer target: opens a mutated database (without a password, or with the one the sample file
// that has a password uses) and reads every table's first row; checks it whole where the engine
// refused it, and one in kCheckEvery of the others; then edits each table's first row with texts
// that typed columns convert or refuse, with one I/O fault armed by the input's hash.
// Any error must surface as an exception; a crash, hang, access outside the file, a check that
// writes or calls sound a file the engine refuses to read, an edit that fails yet changes the
// file, or a committed row that reads back otherwise than the engine said it stored is a finding.
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <functional>
#include <vector>

#include "jet/check.h"
#include "jet/database.h"
#include "platform/fake/memory_file.h"

namespace {

// The password of the sample file withPasswordV2000.mdb.
constexpr const char* kSamplePassword = "password";

// The whole-file check reads every row and value: on every input the engine reads it took two thirds
// of the run. Where the engine refuses a file the check always runs (it must not call the file
// sound); elsewhere one input in this many, chosen by its hash, keeps the check itself fuzzed.
constexpr std::uint64_t kCheckEvery = 8;

// The standard library's hash: a loop of our own over every byte would be traced, byte by byte,
// at the cost of a fifth of the run on the larger inputs.
std::uint64_t hashOf(const std::uint8_t* data, std::size_t size) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(data), size));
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

// Texts for every kind of column: numbers in and out of range, halves, flags, dates, text.
constexpr const char* kValues[] = {"1",     "-32769", "2.5",   "True", "off", "2006-09-04 08:30:00", "2006-09-04",
                                   "1e400", "",       "12.34565", "x",  "-0.0001", "255", "99999999999999999999"};

std::unique_ptr<jet::Database> open(fake::MemoryFile& file, std::string& password) {
    try {
        password.clear();
        return std::make_unique<jet::Database>(file, "fuzz.mdb", password);
    } catch (const jet::PasswordError&) {
        password = kSamplePassword;
        return std::make_unique<jet::Database>(file, "fuzz.mdb", password);
    }
}

// The whole-file check, with the password the file takes; nullopt when it takes neither, or the
// file is no database the check reads.
std::optional<jet::CheckReport> check(fake::MemoryFile& file) {
    for (const char* password : {"", kSamplePassword}) {
        try {
            return jet::checkDatabase(file, "fuzz.mdb", password);
        } catch (const jet::PasswordError&) {
        } catch (const jet::UnsupportedFileError&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Every table's first row and each of its values, as show reads them; false when the engine refuses.
bool readsWhole(jet::Database& db) {
    try {
        for (const std::string& name : db.tableNames()) {
            const jet::TableDef t = db.table(name);
            if (auto row = db.firstRow(t))
                for (const auto& c : t.columns) (void)db.value(t, *row, c);
        }
    } catch (const platform::Error&) {
        return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint64_t h = hashOf(data, size);
    fake::MemoryFile file(fake::FileBytes(data, data + size), "fuzz.mdb");
    file.abortOnWritePastEnd();  // the engine writes whole pages inside the file; anything else is a bug
    // One opening for the reading and the edits after it: no commit writes the catalog it read.
    std::string password;
    std::unique_ptr<jet::Database> db;
    try {
        db = open(file, password);
    } catch (const platform::Error&) {
    }
    const bool reads = db && readsWhole(*db);
    if (!reads || h % kCheckEvery == 0) {
        const auto report = check(file);
        if (file.faults().writes != 0 || file.faults().flushes != 0) std::abort();
        if (!reads && report && report->sound()) std::abort();  // the check missed what the engine refuses
    }
    if (!db) return 0;
    bool armed = false;
    try {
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
                    if (changes.size() >= 3) continue;
                    const std::size_t pick = (h >> (4 * changes.size())) % (std::size(kValues) + 1);
                    changes.push_back({c.name, pick == std::size(kValues) ? std::string(40, 'y') : kValues[pick]});
                }
                if (!armed) armOneFault(file.faults(), h);
                armed = true;
                const fake::FileBytes before = file.bytes();
                std::optional<jet::FirstRow> updated;
                try {
                    updated = db->update(t, *row, changes);
                } catch (const platform::Error&) {
                    if (file.bytes() != before) std::abort();  // a failed edit must leave the file as it was
                    continue;
                }
                std::vector<std::optional<std::string>> stored;
                try {
                    for (const auto& c : t.columns) stored.push_back(db->value(t, *updated, c));
                } catch (const platform::Error&) {
                    continue;  // a long value elsewhere in the row may be damaged
                }
                try {
                    // What was written must open again, and its whole row read back as stored.
                    jet::Database again(file, "fuzz.mdb", password);
                    auto t2 = again.table(name);
                    auto back = again.firstRow(t2);
                    if (!back || back->location != updated->location || back->bytes != updated->bytes) std::abort();
                    for (std::size_t i = 0; i < t2.columns.size(); ++i)
                        if (again.value(t2, *back, t2.columns[i]) != stored[i]) std::abort();
                } catch (const platform::Error&) {
                }
            } catch (const platform::Error&) {
            }
        }
    } catch (const platform::Error&) {
    }
    return 0;
}
