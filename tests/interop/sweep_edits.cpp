// Edits every column of the first row of every user table of a database file, each on a copy of
// its own, with a value plausible for the column's type. Each edit must either be stored exactly
// (our engine reads back that column changed and nothing else, and only the row's page changed)
// or be refused for a reason that names what stands in the way, with the copy byte for byte as it
// was. The copies with stored edits are written for the readers to check (sweep_check.js).
// usage: sweep_edits FILE PASSWORD OUTDIR [--access97-flags]
//   --access97-flags: first sets bit 0x40 in the flags of every column of the user tables that is
//   not a Replication ID, as Access 97 writes them on ordinary columns.
// Writes OUTDIR/original.mdb (the file as edited from), OUTDIR/N.mdb and OUTDIR/manifest.json (the
// password and what each copy's edit stored);
// prints one line per column; exits with 1 when an edit was neither stored nor rightly refused.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fixture_edits.h"
#include "jet/convert.h"
#include "jet/database.h"
#include "jet/text.h"
#include "platform/fake/memory_file.h"

namespace {

using jet::Bytes;
using jet::ColumnType;

struct Candidate {
    std::string text;   // given to the edit
    std::string shown;  // as the engine shows it back
};

// What stands in the way of an edit, as its message names it; nullopt when the message names none of these.
std::optional<std::string> reasonOf(const std::string& message, const std::string& type) {
    if (message.find(": the column is part of index") != std::string::npos) return "index";
    if (message.find(": the database engine assigns its values") != std::string::npos) return "engine-assigned value";
    if (message.find(": text can be stored only in ") != std::string::npos && message.find("(" + type + ")") != std::string::npos)
        return "binary or other column text does not go into";
    if (message.rfind("Record too large: ", 0) == 0) return "row full";
    return std::nullopt;
}

// Two values per type, so that one differs from what the row holds; none for types text does not go into.
std::vector<Candidate> candidates(const jet::Layout& L, const jet::Column& c) {
    switch (static_cast<ColumnType>(c.type)) {
        case ColumnType::Boolean: return {{"1", "1"}, {"0", "0"}};
        case ColumnType::Byte: return {{"7", "7"}, {"8", "8"}};
        case ColumnType::Integer: return {{"-1234", "-1234"}, {"1235", "1235"}};
        case ColumnType::Long: return {{"123456", "123456"}, {"-123457", "-123457"}};
        case ColumnType::Currency: return {{"12.5", "12.5000"}, {"-7.25", "-7.2500"}};
        case ColumnType::Single: return {{"1.25", "1.25"}, {"-2.5", "-2.5"}};
        case ColumnType::Double: return {{"0.375", "0.375"}, {"-1.5", "-1.5"}};
        case ColumnType::DateTime:
            return {{"2001-02-03 04:05:06", "2001-02-03 04:05:06"}, {"2002-03-04 05:06:07", "2002-03-04 05:06:07"}};
        case ColumnType::Numeric: {
            if (!L.jet4()) break;
            const std::string zeros = c.scale ? "." + std::string(c.scale, '0') : "";
            if (c.precision > c.scale) return {{"7", "7" + zeros}, {"-3", "-3" + zeros}};
            return {{"0." + std::string(c.scale - 1, '0') + "1", "0." + std::string(c.scale - 1, '0') + "1"}};
        }
        case ColumnType::Memo: return {{"Memo sweep \xC3\xA9", "Memo sweep \xC3\xA9"}, {"Other memo", "Other memo"}};
        case ColumnType::Text: {
            const std::size_t n = c.length / L.textBytesPerChar();
            std::vector<Candidate> out;
            for (std::string text : {std::string("Sweep \xC3\xA9"), std::string("Other \xC3\xBC")}) {
                if (n < 7) text = text.substr(0, n);  // the ASCII start only
                std::string shown = text;
                if (c.fixed()) shown += std::string(n - jet::utf8ToUtf16(text, "text").size(), ' ');
                out.push_back({text, shown});
            }
            return out;
        }
        default: break;
    }
    return {{"sweep", ""}};
}

std::map<std::string, std::string> values(jet::Database& db, const jet::TableDef& t, const jet::FirstRow& row) {
    std::map<std::string, std::string> out;
    for (const auto& c : t.columns) out[c.name] = db.value(t, row, c).value_or("<NULL>");
    return out;
}

std::string json(const std::string& s) {
    std::string out = "\"";
    for (unsigned char ch : s) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", ch);
            out += buf;
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out + "\"";
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<std::uint32_t> changedPages(const Bytes& a, const Bytes& b, std::size_t pageSize) {
    std::vector<std::uint32_t> out;
    for (std::size_t at = 0; at < a.size() && at < b.size(); at += pageSize)
        if (!std::equal(a.begin() + static_cast<std::ptrdiff_t>(at), a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), at + pageSize)),
                        b.begin() + static_cast<std::ptrdiff_t>(at)))
            out.push_back(static_cast<std::uint32_t>(at / pageSize));
    return out;
}

bool userTable(const std::string& name) { return !(name.size() >= 4 && jet::namesEqual(name.substr(0, 4), "MSys")); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5 || (argc == 5 && std::string(argv[4]) != "--access97-flags")) {
        std::cerr << "usage: sweep_edits FILE PASSWORD OUTDIR [--access97-flags]\n";
        return 2;
    }
    const std::string path = argv[1], password = argv[2], outdir = argv[3];
    const std::string fileName = path.substr(path.find_last_of('/') + 1);  // as messages name the file
    try {
        std::ifstream in(path, std::ios::binary);
        Bytes original(std::istreambuf_iterator<char>(in), {});
        if (!in.eof() && !in) throw std::runtime_error("cannot read " + path);

        const Bytes asFound = original;
        std::vector<std::string> tables;
        {
            fake::MemoryFile file(original);
            jet::Database db(file, fileName, password);
            for (const auto& name : db.tableNames())
                if (userTable(name)) tables.push_back(name);
            if (argc == 5)
                for (const auto& name : tables)
                    for (const auto& c : db.table(name).columns)
                        if (!c.is(ColumnType::Guid)) original.at(jettest::columnFlagsAt(original, name, c.name, password)) |= 0x40;
        }
        writeFile(outdir + "/original.mdb", original);

        std::string manifest = "{\"password\":" + json(password) + ",\"edits\":[";
        int copies = 0, stored = 0, refused = 0, wrong = 0;
        std::map<std::string, int> refusedFor;  // by reason
        for (const auto& table : tables) {
            fake::MemoryFile probe(original);
            jet::Database db(probe, fileName, password);
            const jet::TableDef t = db.table(table);
            const auto first = db.firstRow(t);
            if (!first) continue;
            const auto before = values(db, t, *first);
            for (const auto& c : t.columns) {
                const std::string type = jet::typeName(db.layout(), c);
                const std::string label = table + "." + c.name + " (" + type + ")";
                Candidate pick;
                for (const Candidate& k : candidates(db.layout(), c)) {
                    pick = k;
                    if (k.shown != before.at(c.name)) break;
                }
                // The edit on a copy of its own; the message of its refusal, "" when it was stored.
                const auto attempt = [&](fake::MemoryFile& file) {
                    try {
                        jet::Database edited(file, fileName, password);
                        const jet::TableDef et = edited.table(table);
                        edited.update(et, *edited.firstRow(et), {{c.name, pick.text}});
                    } catch (const std::exception& e) {
                        return std::string(e.what());
                    }
                    return std::string();
                };
                fake::MemoryFile file(original);
                const std::string error = attempt(file);
                if (argc == 5) {  // bit 0x40 on an ordinary column must change nothing
                    fake::MemoryFile plain(asFound);
                    const std::string plainError = attempt(plain);
                    if (error.empty() != plainError.empty() || reasonOf(error, type) != reasonOf(plainError, type)) {
                        ++wrong;
                        std::cout << "WRONG " << label << ": with bit 0x40 in its flags \"" << (error.empty() ? "stored" : error)
                                  << "\", as Access wrote it \"" << (plainError.empty() ? "stored" : plainError) << "\"\n";
                        continue;
                    }
                }
                if (!error.empty()) {
                    const auto reason = reasonOf(error, type);
                    const bool untouched = file.bytes() == original && file.faults().writes == 0;
                    if (reason && untouched) {
                        ++refused;
                        ++refusedFor[*reason];
                        std::cout << label << ": refused (" << *reason << "): " << error << "\n";
                    } else {
                        ++wrong;
                        std::cout << "WRONG " << label << ": refused " << (untouched ? "" : "with the file changed ")
                                  << "for no reason it may have: " << error << "\n";
                    }
                    continue;
                }
                // Stored: the column reads as given, the rest of the row as it was, and only its page changed.
                fake::MemoryFile check(file.bytes());
                jet::Database after(check, fileName, password);
                const jet::TableDef at = after.table(table);
                const auto row = after.firstRow(at);
                auto expected = before;
                expected[c.name] = pick.shown;
                const auto pages = changedPages(original, file.bytes(), after.layout().pageSize);
                const bool right = row && values(after, at, *row) == expected && pick.shown != before.at(c.name) &&
                                   pages == std::vector<std::uint32_t>{first->location.dataPage};
                if (!right) {
                    ++wrong;
                    std::cout << "WRONG " << label << ": stored, but the engine does not read back \"" << pick.shown
                              << "\" with the rest of the row as it was on one changed page\n";
                    continue;
                }
                ++stored;
                const std::string copy = std::to_string(++copies) + ".mdb";
                writeFile(outdir + "/" + copy, file.bytes());
                manifest += std::string(copies > 1 ? ",\n" : "\n") + "{\"copy\":" + json(copy) + ",\"table\":" + json(table) +
                            ",\"column\":" + json(c.name) + ",\"type\":" + json(type) + ",\"value\":" + json(pick.shown) + "}";
                std::cout << label << ": stored \"" << pick.text << "\"\n";
            }
        }
        manifest += "\n]}\n";
        std::ofstream(outdir + "/manifest.json") << manifest;
        // The counts sweep.sh compares with the ones pinned for the file: a refusal for a reason the
        // file does not give (every column taken for indexed, say) moves them.
        std::cout << "sweep_edits " << fileName << (argc == 5 ? " (Access 97 flags)" : "") << ": " << stored << " stored, "
                  << refused << " refused (";
        const char* reasons[] = {"index", "engine-assigned value", "binary or other column text does not go into", "row full"};
        for (std::size_t i = 0; i < std::size(reasons); ++i) std::cout << (i ? ", " : "") << reasons[i] << " " << refusedFor[reasons[i]];
        std::cout << "), " << wrong << " wrong\n";
        return wrong ? 1 : 0;
    } catch (const std::exception& e) {
        std::cout << "WRONG " << fileName << ": " << e.what() << "\n";
        return 1;
    }
}
