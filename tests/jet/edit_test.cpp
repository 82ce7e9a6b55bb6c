// Editing the first row of copies of Access-made files: values, packing, refusals and faults.
#include <gtest/gtest.h>

#include "jet/builder.h"
#include "jet/commit.h"
#include "jet/data_page.h"
#include "support.h"

using jet::Bytes;
using jettest::changedPages;
using jettest::firstRowValues;
using fake::MemoryFile;

namespace {

struct Located {
    std::uint32_t page;
    std::uint16_t slot;
    std::size_t pageSize;
};

Located firstRowOf(const Bytes& bytes, const std::string& table, const std::string& password = "") {
    MemoryFile file(bytes);
    jet::Database db(file, "sample.mdb", password);
    auto t = db.table(table);
    auto row = db.firstRow(t);
    if (!row) throw jet::Error("no rows");
    return {row->location.dataPage, row->location.dataSlot, db.layout().pageSize};
}

// Other slots of the page keep their bytes and flags.
void expectOtherSlotsKept(const Bytes& before, const Bytes& after, const Located& at) {
    const auto& layout = jet::layoutFor(at.pageSize == 2048 ? jet::Version::Jet3 : jet::Version::Jet4);
    auto page = [&](const Bytes& b) {
        return Bytes(b.begin() + static_cast<std::ptrdiff_t>(at.page * at.pageSize),
                     b.begin() + static_cast<std::ptrdiff_t>((at.page + 1) * at.pageSize));
    };
    Bytes p0 = page(before), p1 = page(after);
    auto d0 = jet::parseDataPage(layout, p0, at.page, "before"), d1 = jet::parseDataPage(layout, p1, at.page, "after");
    ASSERT_EQ(d0.slots.size(), d1.slots.size());
    std::size_t used = 0;
    for (std::size_t i = 0; i < d0.slots.size(); ++i) {
        EXPECT_EQ(d0.slots[i].raw & 0xC000, d1.slots[i].raw & 0xC000) << "flags of slot " << i;
        used += d1.slots[i].length();
        if (i == at.slot) continue;
        auto a = jet::slotBytes(p0, d0.slots[i]), b = jet::slotBytes(p1, d1.slots[i]);
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << "bytes of slot " << i;
    }
    // Free space is what the rows leave, as every reader computes it.
    EXPECT_EQ(d1.freeSpace, at.pageSize - layout.data.rowTable - 2 * d1.slots.size() - used);
    EXPECT_EQ(Bytes(p0.begin(), p0.begin() + 2), Bytes(p1.begin(), p1.begin() + 2));
    EXPECT_EQ(Bytes(p0.begin() + 4, p0.begin() + static_cast<std::ptrdiff_t>(layout.data.rowCount)),
              Bytes(p1.begin() + 4, p1.begin() + static_cast<std::ptrdiff_t>(layout.data.rowCount)));
}

std::string errorOf(const Bytes& bytes, const std::string& table, const std::vector<jet::Change>& changes,
                    const std::string& password = "") {
    try {
        jettest::edit(bytes, table, changes, password);
    } catch (const jet::Error& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(Edit, ValuesOfAllLengthsLandInPlace) {
    struct Case {
        const char* file;
        const char* table;
        const char* password;
        std::vector<jet::Change> changes;
    };
    const std::string long50(50, 'L');
    const std::vector<Case> cases = {
        {"V1997/overflowTestV1997.mdb", "Table1", "", {{"data1", long50}}},                     // short to long
        {"V1997/overflowTestV1997.mdb", "Table1", "", {{"data1", "x"}}},                        // long to short
        {"V1997/overflowTestV1997.mdb", "Table1", "", {{"data1", "ROW1COL1"}}},                 // equal length
        {"V1997/overflowTestV1997.mdb", "Table1", "", {{"data3", "was NULL"}, {"data4", ""}}},  // NULL to text / empty
        {"V1997/overflowTestV1997.mdb", "Table1", "", {{"DATA5", "€ – “quoted” ÿ"}}},          // Windows-1252 beyond Latin-1
        {"V1997/overflowTestV1997.mdb", "Table1", "", {{"data3", "was NULL"}, {"data10", std::string(50, 'x')},
                                                      {"data9", std::string(50, 'y')}, {"data8", std::string(50, 'z')},
                                                      {"data7", std::string(50, 'w')}, {"data6", std::string(40, 'v')}}},  // past 256 bytes
        {"V1997/overflowTestV1997.mdb", "Table1", "", {{"data1", std::nullopt}}},                // text to NULL
        {"V1997/overflowTestV1997.mdb", "Table1", "", {{"data1", "\u0081\u008D\u008F\u0090\u009D"}}},  // bytes 1252 leaves unassigned
        {"V1997/delColTestV1997.mdb", "Table1", "", {{"data", "foo, longer"}, {"data2", "f"}}},
        {"V2000/withPasswordV2000.mdb", "Table1", "password", {{"Data", std::string(255, 'D')}}},
        {"V2000/withPasswordV2000.mdb", "Table1", "password", {{"Data", "Two"}}},
        {"V2000/withPasswordV2000.mdb", "Table1", "password", {{"Data", "Ωμέγα € – x"}}},      // plain UCS-2
        {"V2000/withPasswordV2000.mdb", "Table1", "password", {{"Data", ""}}},
        {"V2000/overflowTestV2000.mdb", "Table1", "", {{"data1", "ab"}, {"data3", "row1col3 new"}}},
        {"V2000/overflowTestV2000.mdb", "Table1", "", {{"data10", "widened"}}},  // row carried 3 columns only
        // Yes/No, Byte, Integer, Long, Double, Date/Time and Currency, each given as the engine shows it back.
        {"V1997/testV1997.mdb", "Table1", "", {{"I", "1"}, {"C", "7"}, {"D", "-5"}, {"E", "-42"}, {"F", "0.25"},
                                              {"G", "2006-09-04 08:30:00"}, {"H", "1234.5678"}}},
        {"V2000/testV2000.mdb", "Table1", "", {{"I", "0"}, {"C", "255"}, {"D", "32767"}, {"E", "2147483647"},
                                              {"F", "-1.5e-07"}, {"G", "1899-12-30 00:00:00"}, {"H", "-0.0001"}}},
        {"V2000/testV2000.mdb", "Table1", "", {{"D", std::nullopt}, {"G", std::nullopt}}},  // numbers and dates to NULL
    };
    for (const auto& c : cases) {
        auto original = jettest::fixture(c.file);
        if (!original) GTEST_SKIP() << "needs the shared sample files (../shared/fixtures/jet): " << c.file;
        SCOPED_TRACE(c.file + std::string(" ") + c.changes.front().column);
        auto before = firstRowValues(*original, c.table, c.password);
        Located at = firstRowOf(*original, c.table, c.password);
        Bytes edited = jettest::edit(*original, c.table, c.changes, c.password);
        auto after = firstRowValues(edited, c.table, c.password);
        for (auto& [name, value] : before) {
            auto change = std::find_if(c.changes.begin(), c.changes.end(), [&](auto& ch) { return jet::namesEqual(ch.column, name); });
            std::string expected = change == c.changes.end() ? value : change->value.value_or("<NULL>");
            EXPECT_EQ(after[name], expected) << name;
        }
        EXPECT_EQ(changedPages(*original, edited, at.pageSize), std::vector<std::uint32_t>{at.page});
        expectOtherSlotsKept(*original, edited, at);
    }
}

TEST(Edit, RelocatedFirstRowIsEditedWhereItsDataLives) {
    LOAD_FIXTURE(bytes, "V2000/overflowTestV2000.mdb");
    const std::size_t table = 27 * 4096 + 14;
    for (int slot : {0, 1}) bytes[table + 2 * slot + 1] |= 0xC0;  // first live row becomes the relocated one
    Located at = firstRowOf(bytes, "Table1");
    ASSERT_EQ(at.page, 28u);
    Bytes edited = jettest::edit(bytes, "Table1", {{"data1", "moved row"}, {"data3", "row3col3 edited"}});
    EXPECT_EQ(changedPages(bytes, edited, 4096), std::vector<std::uint32_t>{28});
    expectOtherSlotsKept(bytes, edited, at);
    auto values = firstRowValues(edited, "Table1");
    EXPECT_EQ(values["data1"], "moved row");
    EXPECT_EQ(values["data3"], "row3col3 edited");
    EXPECT_EQ(values["data9"], "row3col9");
}

TEST(Edit, RefusalsWriteNothing) {
    LOAD_FIXTURE(jet3, "V1997/testV1997.mdb");
    LOAD_FIXTURE(jet4, "V2000/testV2000.mdb");
    LOAD_FIXTURE(over3, "V1997/overflowTestV1997.mdb");
    LOAD_FIXTURE(over4, "V2000/overflowTestV2000.mdb");
    struct Case {
        const Bytes* file;
        const char* table;
        std::vector<jet::Change> changes;
        const char* message;
    };
    const std::vector<Case> cases = {
        {&over3, "Table1", {{"data3", "fine"}, {"data1", std::string(51, 'x')}}, "Field too small for the value of column data1 of table Table1"},
        {&over4, "Table1", {{"data1", std::string(51, 'x')}}, "Field too small"},
        {&over3, "Table1", {{"data1", "Ω"}}, "code page 1252 of the database cannot hold"},
        {&over4, "Table1", {{"data1", "\xEF\xBB\xBF" "bom"}}, "U+FEFF"},
        {&jet3, "Table1", {{"Z", "5"}}, "There is no column Z in table Table1"},
        {&jet3, "Table1", {{"A", "x"}}, "Cannot set column A (Text(50)) of table Table1 in \"sample.mdb\": the column is part of index PrimaryKey, "
                                    "which would be left out of date"},
        {&jet4, "MSysObjects", {{"Name", "x"}}, "column Name (Text(255)) of table MSysObjects in \"sample.mdb\": the column is part of index ParentIdName,"},
        {&jet3, "Table2", {{"column1", "x"}}, "no rows"},
        {&jet3, "MSysObjects", {{"Connect", std::string(3000, 'x')}},
         "Record too large: the row of table MSysObjects in \"sample.mdb\" cannot hold the new value of column Connect (3000 "
         "characters): with the row's other values it has room for at most "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        MemoryFile file(*c.file);
        std::string error;
        try {
            jet::Database db(file, "sample.mdb", "");
            auto t = db.table(c.table);
            auto row = db.firstRow(t);
            if (!row) throw jet::Error("no rows");
            db.update(t, *row, c.changes);
        } catch (const jet::Error& e) {
            error = e.what();
        }
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(file.faults().writes, 0);
        EXPECT_TRUE(file.bytes() == *c.file);
    }
}

TEST(Edit, RowThatNoLongerFitsItsPageIsRefused) {
    LOAD_FIXTURE(bytes, "V1997/overflowTestV1997.mdb");
    Located at = firstRowOf(bytes, "Table1");
    // Fill the page: pad the page's last row (padding before the trailer is legal) until little space is left.
    const auto& layout = jet::layoutFor(jet::Version::Jet3);
    Bytes page(bytes.begin() + static_cast<std::ptrdiff_t>(at.page * 2048), bytes.begin() + static_cast<std::ptrdiff_t>((at.page + 1) * 2048));
    auto parsed = jet::parseDataPage(layout, page, at.page, "page");
    std::size_t last = parsed.slots.size() - 1;
    auto row = jet::slotBytes(page, parsed.slots[last]);
    jet::RowImage image = jet::decodeRow(layout, row, true, "row");
    ASSERT_LT(row.size(), 250u);
    // Grow an unused var slot of that row instead (NULL stays NULL, bytes count as used space).
    image.var.back() = Bytes(parsed.freeSpace - 60, 0);
    Bytes bigger = jet::encodeRow(layout, image);
    Bytes filled = jet::rebuildDataPage(layout, page, parsed, last, bigger);
    ASSERT_FALSE(filled.empty());
    std::copy(filled.begin(), filled.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at.page * 2048));

    std::string error = errorOf(bytes, "Table1", {{"data3", std::string(50, 'x')}, {"data4", std::string(50, 'x')}});
    // The page has room for three more bytes: the row, which a row's size alone would let grow, takes three
    // characters more of each value, the other as given.
    EXPECT_EQ(error, "Record too large: the row of table Table1 in \"test.mdb\" cannot hold the new values of columns data3 "
                     "(50 characters), data4 (50 characters): with the row's other values it has room for at most 3 characters "
                     "in data3; at most 3 characters in data4. Values are written only inside the row, never on long-value pages, "
                     "and a row holds at most 2012 bytes");
    EXPECT_EQ(errorOf(bytes, "Table1", {{"data3", std::string(20, 'x')}}), "");  // what fits still goes in
}

TEST(Edit, AFailedCommitPutsTheOldPageBack) {
    LOAD_FIXTURE(original, "V2000/withPasswordV2000.mdb");
    // Armed once the row has been read, so each countdown counts the commit's own operations: a read
    // of the page as it stands, the page write, a flush, a read back; after a failure the same again
    // for the old page.
    struct Case {
        const char* name;
        void (*arm)(fake::FaultPlan&);
        std::vector<const char*> message;
        enum { NothingWritten, PutBack, NeedsAttention } outcome;
    };
    const std::string attention = "; putting the row of table Table1 back failed too (";
    const std::vector<Case> cases = {
        {"page cannot be read before the write", [](fake::FaultPlan& f) { f.failRead(1); },
         {"Cannot read \"sample.mdb\": "}, Case::NothingWritten},
        {"write fails", [](fake::FaultPlan& f) { f.failWrite(1); },
         {"Cannot write \"sample.mdb\": The request could not be performed because of an I/O device error; "
          "the row of table Table1 was left as it was"}, Case::PutBack},
        {"write stops half-way", [](fake::FaultPlan& f) { f.tearWrite(1); },
         {"Cannot write \"sample.mdb\": There is not enough space on the disk; the row of table Table1 was left as it was"},
         Case::PutBack},
        {"flush fails", [](fake::FaultPlan& f) { f.failFlush(1); },
         {"Cannot flush \"sample.mdb\": ", "; the row of table Table1 was left as it was"}, Case::PutBack},
        {"write stores other bytes", [](fake::FaultPlan& f) { f.corruptWrite(1); },
         {"the page read back differs from the page written; the row of table Table1 was left as it was"}, Case::PutBack},
        {"read back fails", [](fake::FaultPlan& f) { f.failRead(2); },
         {"Cannot read \"sample.mdb\": ", "; the row of table Table1 was left as it was"}, Case::PutBack},
        // Putting the page back counts as done when the page then reads as it was and is flushed, even
        // if that write failed: a full disk can refuse it after the bytes that differ.
        {"write fails, and so does putting back a page it had not changed",
         [](fake::FaultPlan& f) { f.failWrite(1).tearWrite(2, 0); }, {"was left as it was"}, Case::PutBack},
        {"write stops half-way, and putting the page back fails",
         [](fake::FaultPlan& f) { f.tearWrite(1).failWrite(2); },
         {"There is not enough space on the disk", attention.c_str(), "I/O device error): page ",
          " of \"sample.mdb\" may be damaged, and the file needs attention"}, Case::NeedsAttention},
        {"write stores other bytes, and the flush after putting the page back fails",
         [](fake::FaultPlan& f) { f.corruptWrite(1).failFlush(2); },
         {"the page read back differs", attention.c_str(), "the file needs attention"}, Case::NeedsAttention},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFile file(original, "sample.mdb");
        jet::Database db(file, "sample.mdb", "password");
        auto t = db.table("Table1");
        auto row = db.firstRow(t);
        ASSERT_TRUE(row);
        c.arm(file.faults());
        std::string error;
        std::optional<bool> restored;
        try {
            // Longer than before, so the page's header changes too, not only its end.
            db.update(t, *row, {{"Data", "a longer value than One"}});
        } catch (const jet::CommitError& e) {
            error = e.what();
            restored = e.restored();
        } catch (const platform::Error& e) {
            error = e.what();
        }
        for (const char* part : c.message) EXPECT_NE(error.find(part), std::string::npos) << error;
        switch (c.outcome) {
            case Case::NothingWritten:
                EXPECT_FALSE(restored);
                EXPECT_EQ(file.faults().writes, 0);
                EXPECT_TRUE(file.bytes() == original);
                break;
            case Case::PutBack:
                EXPECT_EQ(restored, true);
                EXPECT_EQ(file.faults().writes, 2);
                EXPECT_TRUE(file.bytes() == original);
                break;
            case Case::NeedsAttention: {
                EXPECT_EQ(restored, false);
                // What the message names is all a failed commit may have changed.
                auto changed = changedPages(original, file.bytes(), 4096);
                EXPECT_TRUE(changed.empty() || changed == std::vector<std::uint32_t>{row->location.dataPage});
                break;
            }
        }
    }
    MemoryFile ok(original);
    jet::Database db(ok, "sample.mdb", "password");
    auto t = db.table("Table1");
    db.update(t, *db.firstRow(t), {{"Data", "new"}});
    EXPECT_EQ(ok.faults().writes, 1);
    EXPECT_EQ(ok.faults().flushes, 1);
}

// A value the row holds already is no change: NULL into NULL (whether the row leaves the column out,
// as rows written before it was added do, or keeps it empty) and the same value again write
// nothing, and beside a real change they do not widen the row.
TEST(Edit, ValuesTheRowHoldsAlreadyWriteNothing) {
    LOAD_FIXTURE(over3, "V1997/overflowTestV1997.mdb");
    LOAD_FIXTURE(over4, "V2000/overflowTestV2000.mdb");  // its first row carries 3 of 10 columns
    LOAD_FIXTURE(typed4, "V2000/testV2000.mdb");
    const Bytes nulls = jettest::edit(typed4, "Table1", {{"D", std::nullopt}, {"G", std::nullopt}});
    struct Case {
        const Bytes* file;
        std::vector<jet::Change> changes;
    };
    const std::vector<Case> cases = {
        {&over4, {{"data10", std::nullopt}}},
        {&over4, {{"data4", std::nullopt}, {"data9", std::nullopt}}},
        {&over3, {{"data3", std::nullopt}, {"data10", std::nullopt}}},
        {&over3, {{"data1", "row1col1"}}},
        {&nulls, {{"D", std::nullopt}, {"G", std::nullopt}, {"I", "1"}, {"C", "2"}}},  // fixed columns, Yes/No
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changes.front().column);
        MemoryFile file(*c.file);
        jet::Database db(file, "sample.mdb", "");
        auto t = db.table("Table1");
        auto row = db.firstRow(t);
        ASSERT_TRUE(row);
        auto updated = db.update(t, *row, c.changes);
        EXPECT_EQ(file.faults().writes, 0);
        EXPECT_TRUE(file.bytes() == *c.file);
        EXPECT_EQ(updated.bytes, row->bytes);
    }

    MemoryFile file(over4);
    jet::Database db(file, "sample.mdb", "");
    auto t = db.table("Table1");
    auto row = db.firstRow(t);
    auto updated = db.update(t, *row, {{"data10", std::nullopt}, {"data1", "r1"}});
    EXPECT_EQ(updated.image.ncols, row->image.ncols);
    EXPECT_EQ(firstRowValues(file.bytes(), "Table1")["data1"], "r1");
}

TEST(Edit, MemoValuesAreWrittenInsideTheRow) {
    // The catalog's Connect column is a MEMO that is not indexed.
    for (const char* name : {"V1997/testV1997.mdb", "V2000/testV2000.mdb"}) {
        LOAD_FIXTURE(bytes, name);
        SCOPED_TRACE(name);
        Bytes edited = jettest::edit(bytes, "MSysObjects", {{"Connect", "memo – text €"}});
        auto values = firstRowValues(edited, "MSysObjects");
        EXPECT_EQ(values["Connect"], "memo – text €");
        EXPECT_EQ(values["Name"], "Tables");
        EXPECT_NE(errorOf(bytes, "MSysObjects", {{"LvProp", "x"}}).find("Cannot set column LvProp (OLE Object) of table MSysObjects in \"test.mdb\": text can be stored only in "
                                                                       "Text, Memo, Yes/No, number and Date/Time columns"), std::string::npos);
    }
}

TEST(Edit, APageTornAtSectorBoundariesIsDamagedOrWhollyOldOrNew) {
    // What a power cut during the page write can leave on a disk of 512-byte sectors: any of the
    // page's sectors new, the others old. The first hand-off on a new file grows the row, so the
    // page's row table (first sector) and the row (last sectors) disagree in every mix that matters.
    for (auto version : {jet::Version::Jet3, jet::Version::Jet4}) {
        SCOPED_TRACE(version == jet::Version::Jet3 ? "Jet 3" : "Jet 4");
        Bytes before = jettest::settingsFile(version);
        Bytes after = jettest::edit(before, "Variables",
                                    {{"CDPath", "C:\\Program Files\\Tavimo06\\English\\"}, {"Practicetype", "En"},
                                     {"TermSelected", "0"}, {"LevelSelected", "5"},
                                     {"HDPath", "C:\\Program Files\\Tavimo06\\"}, {"WinSys", "C:\\WINDOWS\\system32"}},
                                    "tv5q06");
        const auto oldValues = firstRowValues(before, "Variables", "tv5q06");
        const auto newValues = firstRowValues(after, "Variables", "tv5q06");
        const std::size_t pageSize = jet::layoutFor(version).pageSize, page = 6 * pageSize, sectors = pageSize / 512;
        int damaged = 0;
        for (unsigned mix = 1; mix + 1 < (1u << sectors); ++mix) {
            Bytes torn = before;
            for (std::size_t k = 0; k < sectors; ++k)
                if (mix & (1u << k))
                    std::copy_n(after.begin() + static_cast<std::ptrdiff_t>(page + 512 * k), 512,
                                torn.begin() + static_cast<std::ptrdiff_t>(page + 512 * k));
            try {
                auto values = firstRowValues(torn, "Variables", "tv5q06");
                EXPECT_TRUE(values == oldValues || values == newValues) << "sectors " << mix;
            } catch (const jet::Error& e) {
                ++damaged;
                EXPECT_NE(std::string(e.what()).find("\"test.mdb\" is damaged: row 0 of table Variables on page 6 of \"test.mdb\""),
                          std::string::npos)
                    << e.what();
            }
        }
        EXPECT_GT(damaged, 0);
    }
}

// A value too long for the row is refused with the number of its characters that would fit, the
// row's other values as they would be: exactly that many go in, one more does not. In Jet 4 that
// holds too where the row would pass the 64 KB its offsets can reach.
TEST(Edit, ARowTooLargeSaysHowManyCharactersFit) {
    for (auto version : {jet::Version::Jet3, jet::Version::Jet4}) {
        jet::SettingsDatabaseOptions options;
        options.version = version;
        options.columns = {jet::parseSettingsColumn("Notes:Memo"), jet::parseSettingsColumn("CDPath:Text(255)")};
        const Bytes file = jet::createSettingsDatabase(options);
        const std::string path(200, 'p');
        for (std::size_t length : {std::size_t{5000}, std::size_t{40000}}) {
            SCOPED_TRACE(::testing::Message() << (version == jet::Version::Jet3 ? "Jet 3, " : "Jet 4, ") << length);
            const std::string error = errorOf(file, "Variables", {{"Notes", std::string(length, 'n')}, {"CDPath", path}});
            const std::string start = "Record too large: the row of table Variables in \"test.mdb\" cannot hold the new values of "
                                      "columns Notes (" + std::to_string(length) + " characters), CDPath (200 characters): with "
                                      "the row's other values it has room for at most ";
            ASSERT_EQ(error.rfind(start, 0), 0u) << error;
            const std::size_t room = std::stoul(error.substr(start.size()));
            EXPECT_NE(error.find(std::to_string(room) + " characters in Notes. Values are "
                                 "written only inside the row, never on long-value pages, and a row holds at most " +
                                 std::to_string(jet::layoutFor(version).row.maxSize) + " bytes"),
                      std::string::npos)
                << error;
            EXPECT_GT(room, jet::layoutFor(version).row.maxSize / (version == jet::Version::Jet3 ? 2 : 4));
            EXPECT_EQ(errorOf(file, "Variables", {{"Notes", std::string(room, 'n')}, {"CDPath", path}}), "");
            EXPECT_NE(errorOf(file, "Variables", {{"Notes", std::string(room + 1, 'n')}, {"CDPath", path}}), "");
        }
    }
}
