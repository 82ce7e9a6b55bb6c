// The whole-file check: Access-made and engine-made files are sound, every damage the engine
// refuses is found and named where it lies, and a few the engine reads past are found too.
#include <gtest/gtest.h>

#include <functional>

#include "jet/builder.h"
#include "jet/check.h"
#include "jet/data_page.h"
#include "jet/header.h"
#include "fixture_edits.h"
#include "support.h"

using jet::Bytes;
using fake::MemoryFile;
using jettest::fileWithLongMemo;
using jettest::memoText;
using jettest::setDecodedHeader;

namespace {

const char* versionName(jet::Version v) { return v == jet::Version::Jet3 ? "Jet 3" : "Jet 4"; }

// The check's lines for a file; the check never writes.
std::vector<std::string> checkLines(const Bytes& bytes, const std::string& password = "") {
    MemoryFile file(bytes);
    const jet::CheckReport report = jet::checkDatabase(file, "test.mdb", password);
    EXPECT_EQ(file.faults().writes, 0);
    EXPECT_EQ(file.faults().flushes, 0);
    std::vector<std::string> lines;
    for (const auto& p : report.problems) lines.push_back(jet::describe(p));
    return lines;
}

// What the engine says reading every table's first row and its values; "" when it reads them all.
std::string readError(const Bytes& bytes, const std::string& password) {
    MemoryFile file(bytes);
    try {
        jet::Database db(file, "test.mdb", password);
        for (const std::string& name : db.tableNames()) {
            const jet::TableDef t = db.table(name);
            if (auto row = db.firstRow(t))
                for (const auto& c : t.columns) (void)db.value(t, *row, c);
        }
    } catch (const jet::Error& e) {
        return e.what();
    }
    return "";
}

// What the engine says editing the first row of Variables; "" when the edit is made.
std::string editError(const Bytes& bytes, const std::string& password, const std::vector<jet::Change>& changes) {
    try {
        jettest::edit(bytes, "Variables", changes, password);
    } catch (const jet::Error& e) {
        return e.what();
    }
    return "";
}

std::size_t slotAt(const jet::Layout& L, std::uint32_t page, std::size_t slot) { return page * L.pageSize + L.data.rowTable + 2 * slot; }
std::size_t rowStart(const Bytes& f, const jet::Layout& L, std::uint32_t page, std::size_t slot) {
    return page * L.pageSize + (jet::View(f, "file").u16(slotAt(L, page, slot)) & jet::kRowOffsetMask);
}
// The row's end: the start of the slot before it, or the page's end.
std::size_t rowEnd(const Bytes& f, const jet::Layout& L, std::uint32_t page, std::size_t slot) {
    return slot == 0 ? (page + 1) * L.pageSize : rowStart(f, L, page, slot - 1);
}

// A page appended to the file and marked in use in the global usage map (inline, from page 0).
std::uint32_t appendPage(Bytes& f, const jet::Layout& L, const Bytes& page) {
    const auto number = static_cast<std::uint32_t>(f.size() / L.pageSize);
    f.insert(f.end(), page.begin(), page.end());
    const std::size_t map = rowStart(f, L, 1, 0);
    f[map + jet::kInlineMapBitmap + number / 8] &= static_cast<std::uint8_t>(~(1u << (number % 8)));
    return number;
}

// Where a table's first column descriptor starts (the builder's tables have no index).
std::size_t firstDescriptor(const jet::Layout& L, std::uint32_t tdefPage) { return tdefPage * L.pageSize + L.tdef.firstBlock; }

Bytes typedFile(jet::Version version) {
    jet::SettingsDatabaseOptions options;
    options.version = version;
    options.columns = {jet::parseSettingsColumn("Term:Integer"), jet::parseSettingsColumn("Name:Text(20)")};
    options.columns[0].value = "3";
    return jet::createSettingsDatabase(options);
}

bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += "\n  " + l;
    return s;
}

}  // namespace

TEST(Check, AccessMadeFilesAreSound) {
    const char* files[] = {"V1997/compIndexTestV1997.mdb", "V1997/delColTestV1997.mdb",     "V1997/delTestV1997.mdb",
                           "V1997/indexTestV1997.mdb",     "V1997/overflowTestV1997.mdb",   "V1997/queryTestV1997.mdb",
                           "V1997/testIndexCodesV1997.mdb", "V1997/testV1997.mdb",          "V2000/compIndexTestV2000.mdb",
                           "V2000/delColTestV2000.mdb",    "V2000/delTestV2000.mdb",        "V2000/empty.mdb",
                           "V2000/fixedNumericTestV2000.mdb", "V2000/fixedTextTestV2000.mdb", "V2000/indexTestV2000.mdb",
                           "V2000/overflowTestV2000.mdb",  "V2000/testPromotionV2000.mdb", "V2000/testV2000.mdb",
                           "V2000/withPasswordV2000.mdb"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        LOAD_FIXTURE(bytes, name);
        MemoryFile file(bytes);
        const auto report = jet::checkDatabase(file, "test.mdb", std::string(name).find("withPassword") != std::string::npos ? "password" : "");
        EXPECT_TRUE(report.sound()) << joined(checkLines(bytes, "password"));
        // Everything was read: every page, a table per catalog entry, rows of each.
        EXPECT_EQ(report.pages, bytes.size() / (bytes[0x14] == 0 ? 2048 : 4096));
        EXPECT_GE(report.tables, 5u);
        EXPECT_GT(report.rows, 40u);
        EXPECT_GT(report.longValues, 0u);
    }
}

TEST(Check, FilesTheEngineMakesAndEditsAreSound) {
    for (auto version : {jet::Version::Jet3, jet::Version::Jet4}) {
        SCOPED_TRACE(versionName(version));
        const Bytes settings = jettest::settingsFile(version);
        EXPECT_EQ(checkLines(settings, "tv5q06"), std::vector<std::string>{});
        const Bytes handedOff = jettest::edit(settings, "Variables", {{"CDPath", "C:\\Program Files\\Tavimo06\\English\\"}, {"WinSys", std::nullopt}}, "tv5q06");
        EXPECT_EQ(checkLines(handedOff, "tv5q06"), std::vector<std::string>{});
        const Bytes typed = typedFile(version);
        EXPECT_EQ(checkLines(jettest::edit(typed, "Variables", {{"Term", "4"}, {"Name", "x"}})), std::vector<std::string>{});
        // Long values on long-value pages, one row or a chain of them, and the same after a Memo moved back
        // into its row and its old rows were freed.
        const Bytes memo = fileWithLongMemo(version);
        EXPECT_EQ(checkLines(memo), std::vector<std::string>{});
        EXPECT_EQ(checkLines(jettest::edit(memo, "Variables", {{"Notes", "short"}})), std::vector<std::string>{});
        const auto chains = jettest::fileWithMemoChains(version, {memoText(10001, 0), memoText(9000, 1)});
        EXPECT_EQ(checkLines(chains.file), std::vector<std::string>{});
        EXPECT_EQ(checkLines(jettest::edit(chains.file, "Variables", {{"Notes", "short"}})), std::vector<std::string>{});
        MemoryFile file(chains.file);
        const auto report = jet::checkDatabase(file, "test.mdb", "");
        EXPECT_EQ(report.tables, 2u);
        EXPECT_EQ(report.longValues, 2u);
    }
}

// Each damage below is one the engine refuses (reading the file, or editing the record), or one it
// reads past that leaves the file unsafe for the next writer. The check names each where it lies.
TEST(Check, FindsEveryDamageTheEngineRefuses) {
    enum class Refused { Reading, Editing, Not };
    for (auto version : {jet::Version::Jet3, jet::Version::Jet4}) {
        SCOPED_TRACE(versionName(version));
        const jet::Layout& L = jet::layoutFor(version);
        const std::size_t P = L.pageSize;
        const std::string pages = " (7 pages)";
        const Bytes settings = jettest::settingsFile(version);  // password tv5q06; Variables defined on page 5, its row on 6
        const Bytes typed = typedFile(version);
        const Bytes memo = fileWithLongMemo(version);  // the long value on page 7
        const auto chains = jettest::fileWithMemoChains(version, {memoText(10001, 0), memoText(9000, 1)});
        const auto twins = jettest::fileWithMemoChains(version, {memoText(10001, 0), memoText(10001, 1)});
        const auto& a = chains.chains[0];
        const auto& b = chains.chains[1];
        const auto copyPage = [&](Bytes& f, std::uint32_t from, std::uint32_t to) {
            std::copy_n(f.begin() + static_cast<std::ptrdiff_t>(from * P), P, f.begin() + static_cast<std::ptrdiff_t>(to * P));
        };
        const auto pointTo = [&](Bytes& f, std::uint32_t page, jet::RowPointer target) {
            jet::put32(f, rowStart(f, L, page, 0), target.encode());
        };
        const auto varOffset = [&](Bytes& f, std::size_t slot, unsigned value) {  // of the record's row, short rows only
            const std::size_t end = rowEnd(f, L, 6, 0);
            const std::size_t ncols = L.jet4() ? jet::View(f, "f").u16(rowStart(f, L, 6, 0)) : f[rowStart(f, L, 6, 0)];
            const std::size_t nvarAt = end - (ncols + 7) / 8 - L.row.countSize;
            if (L.jet4())
                jet::put16(f, nvarAt - 2 * (slot + 1), static_cast<std::uint16_t>(value));
            else
                f[nvarAt - 1 - slot] = static_cast<std::uint8_t>(value);
        };
        const std::string lv = "page 6, table Variables: the long value of row 0, column Notes: ";
        const std::size_t freeSpace = jet::View(settings, "f").u16(6 * P + jet::kDataPageFreeSpace);
        const std::size_t rowLength = rowEnd(settings, L, 6, 0) - rowStart(settings, L, 6, 0);
        const std::size_t oneRow = L.jet4() ? 306 : 304;  // 300 + 4 characters, Jet 4 compressed after FF FE
        const Bytes oneRowHeader = {static_cast<std::uint8_t>(oneRow), static_cast<std::uint8_t>(oneRow >> 8), 0x00, 0x40};

        struct Case {
            const char* damage;
            const Bytes* file;
            std::function<void(Bytes&)> apply;
            Refused refused;
            std::string line;  // one of the check's lines
        };
        const std::vector<Case> cases = {
            // The file as a whole, and the pages every file has.
            {"cut inside a page", &settings, [&](Bytes& f) { f.resize(f.size() - 100); }, Refused::Reading,
             "\"test.mdb\" is truncated or damaged: its size (" + std::to_string(7 * P - 100) + " bytes) is not a whole number of " +
                 std::to_string(P) + "-byte pages"},
            {"cut after the table's definition", &settings, [&](Bytes& f) { f.resize(6 * P); }, Refused::Reading,
             "table Variables: its page map names page 6, beyond the end of the file (6 pages)"},
            {"an encoding key over plain pages", &settings, [&](Bytes& f) { setDecodedHeader(f, version, jet::kHeaderDbKey, 0x1234); },
             Refused::Reading, "page 0: its header says that its pages are encoded (key 0x00001234), but they are not"},
            {"the catalog's definition overwritten", &settings, [&](Bytes& f) { f[2 * P] = jet::kPageData; }, Refused::Reading,
             "page 2, table MSysObjects: not the catalog's table definition (the file is damaged or encoded)"},
            {"a page of unknown type", &settings, [&](Bytes& f) { appendPage(f, L, Bytes(P, 0x42)); }, Refused::Not,
             "page 7: unknown page type 0x42"},
            {"a page in use marked free", &settings, [&](Bytes& f) { f[rowStart(f, L, 1, 0) + jet::kInlineMapBitmap] |= 1 << 6; },
             Refused::Not, "page 6, table Variables: a data page of the table, but the global usage map marks it free"},
            // Pages in use that the next writer would take, over what they hold, since the global map
            // marks them free: a table's definition, its page maps, a long value.
            {"a definition page marked free", &settings, [&](Bytes& f) { f[rowStart(f, L, 1, 0) + jet::kInlineMapBitmap] |= 1 << 5; },
             Refused::Not, "page 5, table Variables: part of the table's definition, but the global usage map marks it free"},
            {"the page-map page marked free", &settings, [&](Bytes& f) { f[rowStart(f, L, 1, 0) + jet::kInlineMapBitmap] |= 1 << 3; },
             Refused::Not, "page 3, table Variables: holds its page map, but the global usage map marks it free"},
            {"a long-value page marked free", &memo, [&](Bytes& f) { f[rowStart(f, L, 1, 0) + jet::kInlineMapBitmap] |= 1 << 7; },
             Refused::Not,
             "page 7, table Variables: holds the long value of column Notes of table Variables (row 0 of page 6), but the global usage "
             "map marks it free"},
            // Table definitions.
            {"the definition's page overwritten by a data page", &settings, [&](Bytes& f) { f[5 * P] = jet::kPageData; }, Refused::Reading,
             "page 5, table Variables: page 5 should be part of the definition of table Variables (definition on page 5) but has "
             "page type 0x01"},
            {"definition pages in a loop", &settings, [&](Bytes& f) { jet::put32(f, 5 * P + jet::kTdefNextPage, 5); }, Refused::Reading,
             "page 5, table Variables: its definition pages form a loop"},
            {"a column numbered past the column count", &settings,
             [&](Bytes& f) { jet::put16(f, firstDescriptor(L, 5) + L.column.number, 200); }, Refused::Reading,
             "page 5, table Variables: column CDPath has a number beyond the column count"},
            {"a variable slot past the slot count", &settings,
             [&](Bytes& f) { jet::put16(f, firstDescriptor(L, 5) + L.column.varIndex, 200); }, Refused::Reading,
             "page 5, table Variables: column CDPath has a variable slot beyond the slot count"},
            {"two columns with one number", &settings,
             [&](Bytes& f) { jet::put16(f, firstDescriptor(L, 5) + L.column.size + L.column.number, 0); }, Refused::Not,
             "page 5, table Variables: column Practicetype has the number 0 of another column"},
            {"a value shorter than its type", &typed,
             [&](Bytes& f) { jet::put16(f, firstDescriptor(L, 5) + L.column.length, 1); }, Refused::Reading,
             "page 6, table Variables: row 0: value of Term is shorter than its type"},
            // Page maps.
            {"a page map naming a page past the end", &settings,
             [&](Bytes& f) { f[rowStart(f, L, 3, 2) + jet::kInlineMapBitmap + 100 / 8] |= 1 << (100 % 8); }, Refused::Reading,
             "table Variables: its page map names page 100, beyond the end of the file (7 pages)"},
            {"a page map of unknown type", &settings, [&](Bytes& f) { f[rowStart(f, L, 3, 2)] = 7; }, Refused::Reading,
             "page 3, table Variables: its page map: unknown usage map type 7"},
            {"a page map naming another table's page", &settings,
             [&](Bytes& f) { f[rowStart(f, L, 3, 2) + jet::kInlineMapBitmap] |= 1 << 4; }, Refused::Reading,
             "page 4, table Variables: its page map names this page, which is not one of the table's data pages"},
            {"a data page its table's map leaves out", &settings,
             [&](Bytes& f) { appendPage(f, L, jet::buildDataPage(L, 5, {})); }, Refused::Not,
             "page 7, table Variables: a data page of the table that its page map does not name: no reader sees its rows"},
            // Data pages.
            {"a row table longer than its page", &settings, [&](Bytes& f) { jet::put16(f, 6 * P + L.data.rowCount, 300); }, Refused::Reading,
             "page 6, table Variables: its row table: row table of 300 entries does not fit the page"},
            {"a row starting inside the row table", &settings, [&](Bytes& f) { jet::put16(f, slotAt(L, 6, 0), 4); }, Refused::Reading,
             "page 6, table Variables: its row table: row 0 starts at 4, outside the space left for it"},
            {"free space other than the rows leave", &settings,
             [&](Bytes& f) { jet::put16(f, 6 * P + jet::kDataPageFreeSpace, static_cast<std::uint16_t>(jet::View(f, "f").u16(6 * P + 2) - 2)); },
             Refused::Not, "page 6, table Variables: it records " + std::to_string(freeSpace - 2) + " bytes of free space, its rows leave " +
                 std::to_string(freeSpace)},
            // Rows.
            {"a row shorter than its null mask", &settings,
             [&](Bytes& f) { jet::put8(f, rowStart(f, L, 6, 0), 0xF0); }, Refused::Reading,
             "page 6, table Variables: row 0: row of " + std::to_string(rowLength) + " bytes is shorter than its null mask"},
            {"variable offsets out of order", &settings, [&](Bytes& f) { varOffset(f, 1, 0xF0); }, Refused::Reading,
             "page 6, table Variables: row 0: variable-column offsets out of order"},
            {"a relocated row that loops", &settings,
             [&](Bytes& f) { f[slotAt(L, 6, 0) + 1] |= 0x40; pointTo(f, 6, {6, 0}); }, Refused::Reading,
             "page 6, table Variables: row 0: relocated row on page 6 loops"},
            {"a relocated row pointing to no row", &settings,
             [&](Bytes& f) { f[slotAt(L, 6, 0) + 1] |= 0x40; pointTo(f, 6, {6, 9}); }, Refused::Reading,
             "page 6, table Variables: row 0: relocated row points to a missing row on page 6"},
            // Long values.
            {"a long value on a page that is not a long-value page", &memo,
             [&](Bytes& f) { f[7 * P + jet::kDataPageTdef] = 5; }, Refused::Editing,
             lv + "it points to row 0 of page 7, which is not on a long-value page"},
            {"a long value's one row longer than its header says", &memo,
             [&](Bytes& f) { --*std::search(f.begin() + 6 * P, f.begin() + 7 * P, oneRowHeader.begin(), oneRowHeader.end()); },
             Refused::Editing,
             lv + "its one row (row 0 of page 7) holds " + std::to_string(oneRow) + " bytes, its header says " + std::to_string(oneRow - 1)},
            {"a chain overwritten by another value's page", &chains.file, [&](Bytes& f) { copyPage(f, b[1], a[1]); }, Refused::Editing,
             lv + "its chain ends after " + std::to_string(9000 * L.textBytesPerChar()) + " of the " +
                 std::to_string(10001 * L.textBytesPerChar()) + " bytes its header gives"},
            {"a chain going on into another value", &chains.file, [&](Bytes& f) { pointTo(f, a[4], {b[0], 0}); }, Refused::Editing,
             lv + "its chain goes on past the " + std::to_string(10001 * L.textBytesPerChar()) + " bytes its header gives, after row 0 of page " +
                 std::to_string(a[4])},
            {"a chain coming back to its first page", &chains.file, [&](Bytes& f) { pointTo(f, a[2], {a[0], 0}); }, Refused::Reading,
             "page 6, table Variables: long value of row 0, column Notes: its chain of rows loops"},
            {"a chain ending early", &chains.file, [&](Bytes& f) { jet::put32(f, rowStart(f, L, a[2], 0), 0); }, Refused::Editing,
             lv + "its chain ends after " + std::to_string(3 * (P - L.data.rowTable - 2 - 4)) + " of the " +
                 std::to_string(10001 * L.textBytesPerChar()) + " bytes its header gives"},
            {"a chain through a deleted row", &chains.file, [&](Bytes& f) { f[slotAt(L, a[2], 0) + 1] |= 0xC0; }, Refused::Editing,
             lv + "row 0 of page " + std::to_string(a[2]) + " is not a live row"},
            {"two values sharing a page", &twins.file, [&](Bytes& f) { copyPage(f, twins.chains[1][3], twins.chains[0][3]); },
             Refused::Editing,
             "page 6, table Variables: row 1, column Notes: its long value shares row 0 of page " + std::to_string(twins.chains[1][4]) +
                 " with column Notes of table Variables (row 0 of page 6)"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.damage);
            Bytes damaged = *c.file;
            c.apply(damaged);
            const std::string password = c.file == &settings ? "tv5q06" : "";
            const std::vector<jet::Change> edit = c.file == &settings ? std::vector<jet::Change>{{"CDPath", "x"}}
                                                  : c.file == &typed   ? std::vector<jet::Change>{{"Name", "x"}}
                                                                       : std::vector<jet::Change>{{"Notes", "short"}};
            const std::string read = readError(damaged, password);
            const std::string edited = read.empty() ? editError(damaged, password, edit) : read;
            switch (c.refused) {
                case Refused::Reading: EXPECT_NE(read, "") << "the engine reads the damaged file"; break;
                case Refused::Editing: EXPECT_EQ(read, ""); EXPECT_NE(edited, "") << "the engine edits the damaged file"; break;
                case Refused::Not: EXPECT_EQ(edited, ""); break;
            }
            const auto lines = checkLines(damaged, password);
            EXPECT_FALSE(lines.empty());
            if (!c.line.empty()) {
                EXPECT_TRUE(has(lines, c.line)) << c.line << " is not among:" << joined(lines);
            }
        }
    }
}

// What a power cut during a commit can leave on a disk of 512-byte sectors: any mix of the page's old
// and new sectors. Wherever the engine refuses the mix the check finds it; a mix the engine reads as
// the old or the new record is a sound page, and the check says so.
TEST(Check, APageTornAtSectorBoundariesIsFoundWhereverTheEngineRefusesIt) {
    for (auto version : {jet::Version::Jet3, jet::Version::Jet4}) {
        SCOPED_TRACE(versionName(version));
        const Bytes before = jettest::settingsFile(version);
        const Bytes after = jettest::edit(before, "Variables",
                                          {{"CDPath", "C:\\Program Files\\Tavimo06\\English\\"}, {"Practicetype", "En"},
                                           {"TermSelected", "0"}, {"LevelSelected", "5"},
                                           {"HDPath", "C:\\Program Files\\Tavimo06\\"}, {"WinSys", "C:\\WINDOWS\\system32"}},
                                          "tv5q06");
        const std::size_t pageSize = jet::layoutFor(version).pageSize, page = 6 * pageSize, sectors = pageSize / 512;
        int refused = 0;
        for (unsigned mix = 1; mix + 1 < (1u << sectors); ++mix) {
            SCOPED_TRACE(::testing::Message() << "new sectors " << mix);
            Bytes torn = before;
            for (std::size_t k = 0; k < sectors; ++k)
                if (mix & (1u << k))
                    std::copy_n(after.begin() + static_cast<std::ptrdiff_t>(page + 512 * k), 512,
                                torn.begin() + static_cast<std::ptrdiff_t>(page + 512 * k));
            const auto lines = checkLines(torn, "tv5q06");
            if (readError(torn, "tv5q06").empty()) {
                EXPECT_EQ(lines, std::vector<std::string>{});
                continue;
            }
            ++refused;
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines[0].rfind("page 6, table Variables: ", 0), 0u) << lines[0];
        }
        EXPECT_GT(refused, 0);
    }
}

// A read the system fails, at any point of the check: a problem saying so, never an exception, and
// never a file called sound.
TEST(Check, AReadThatFailsIsAProblemWhereverItFalls) {
    const Bytes memo = fileWithLongMemo(jet::Version::Jet4);
    MemoryFile clean(memo);
    ASSERT_TRUE(jet::checkDatabase(clean, "test.mdb", "").sound());
    const int reads = clean.faults().reads;
    ASSERT_GE(reads, 8);  // the header, then each of pages 1 to 7
    for (int nth = 1; nth <= reads; ++nth) {
        SCOPED_TRACE(::testing::Message() << "read " << nth << " of " << reads << " fails");
        MemoryFile file(memo, "test.mdb");
        file.faults().failRead(nth);
        jet::CheckReport report;
        ASSERT_NO_THROW(report = jet::checkDatabase(file, "test.mdb", ""));
        ASSERT_FALSE(report.sound());
        EXPECT_NE(jet::describe(report.problems.back()).find("Cannot read \"test.mdb\""), std::string::npos)
            << jet::describe(report.problems.back());
    }
}
