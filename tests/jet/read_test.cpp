// Opening real Access-made files: formats, passwords, tables and first rows, and the files we refuse.
#include <gtest/gtest.h>

#include "jet/data_page.h"
#include "jet/format.h"
#include "jet/header.h"
#include "fixture_edits.h"
#include "support.h"

using jet::Bytes;
using jettest::setDecodedHeader;
using jettest::firstRowValues;
using fake::MemoryFile;

namespace {

std::string openError(Bytes bytes, const std::string& password = "", const std::string& table = "Table1") {
    MemoryFile file(std::move(bytes));
    try {
        jet::Database db(file, "sample.mdb", password);
        auto t = db.table(table);
        db.firstRow(t);
    } catch (const jet::Error& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(Read, FirstRowsOfAccessFiles) {
    struct Case {
        const char* file;
        const char* table;
        std::map<std::string, std::string> expected;
    };
    const std::vector<Case> cases = {
        {"V1997/testV1997.mdb", "Table1", {{"A", "a"}, {"B", "b"}, {"G", "1981-12-12 00:00:00"}, {"I", "0"}}},
        {"V2000/testV2000.mdb", "Table1", {{"A", "abcdefg"}, {"B", "hijklmnop"}, {"E", "333333333"}, {"H", "3.5000"}, {"I", "1"}}},
        {"V1997/delTestV1997.mdb", "Table", {{"a", "z"}, {"b", "y"}}},
        {"V1997/delColTestV1997.mdb", "Table1", {{"id2", "2"}, {"data", "foo"}, {"data2", "foo2"}}},
        {"V2000/overflowTestV2000.mdb", "Table1", {{"data1", "row1col1"}, {"data3", "<NULL>"}}},
        {"V1997/overflowTestV1997.mdb", "table1", {{"DATA1", "row1col1"}}},
    };
    for (const auto& c : cases) {
        auto bytes = jettest::fixture(c.file);
        if (!bytes) GTEST_SKIP() << "needs the shared sample files (../shared/fixtures/jet): " << c.file;
        SCOPED_TRACE(c.file);
        auto values = firstRowValues(*bytes, c.table);
        for (const auto& [column, value] : c.expected) {
            // Column names match without case, as Jet matches them.
            auto it = std::find_if(values.begin(), values.end(), [&](auto& kv) { return jet::namesEqual(kv.first, column); });
            ASSERT_NE(it, values.end()) << column;
            EXPECT_EQ(it->second, value) << column;
        }
    }
}

TEST(Read, TablesAndRowsThatAreNotThere) {
    LOAD_FIXTURE(bytes, "V1997/testV1997.mdb");
    MemoryFile file(bytes);
    jet::Database db(file, "sample.mdb", "");
    auto t = db.table("table2");  // 89 columns over two definition pages, no rows
    EXPECT_EQ(t.columns.size(), 89u);
    EXPECT_FALSE(db.firstRow(t));
    EXPECT_NE(openError(bytes, "", "NoSuchTable").find("There is no table NoSuchTable in \"sample.mdb\""), std::string::npos);
    // System containers are not tables.
    EXPECT_NE(openError(bytes, "", "Tables"), "");
}

TEST(Read, PasswordsAreCheckedAsJetChecksThem) {
    LOAD_FIXTURE(protectedFile, "V2000/withPasswordV2000.mdb");
    EXPECT_EQ(firstRowValues(protectedFile, "Table1", "password")["Data"], "One");
    for (const char* wrong : {"", "Password", "passwor", "password1"}) {
        std::string error = openError(protectedFile, wrong);
        EXPECT_EQ(error, "Not a valid password for \"sample.mdb\"") << wrong;
    }
    LOAD_FIXTURE(open3, "V1997/testV1997.mdb");
    LOAD_FIXTURE(open4, "V2000/testV2000.mdb");
    // A password given for a file without one is ignored, unless Jet could never have stored it.
    EXPECT_EQ(openError(open3, "anything"), "");
    EXPECT_EQ(openError(open4, "anything"), "");
    EXPECT_EQ(openError(open4, std::string(20, 'x')), "");
    EXPECT_EQ(openError(open4, std::string(21, 'x')), "Not a valid password for \"sample.mdb\"");
    EXPECT_EQ(openError(open3, "Ω"), "Not a valid password for \"sample.mdb\"");
}

TEST(Read, RefusesFilesItCannotHandle) {
    LOAD_FIXTURE(jet3, "V1997/testV1997.mdb");
    LOAD_FIXTURE(jet4, "V2000/testV2000.mdb");
    auto contains = [](const std::string& error, const std::string& part) {
        return error.find(part) != std::string::npos;
    };

    EXPECT_EQ(openError(Bytes(4096, 'x')), "\"sample.mdb\" is not a Jet 3 or Jet 4 database: it does not start as a database does");
    EXPECT_EQ(openError(Bytes(10, 0)), "\"sample.mdb\" is not a Jet 3 or Jet 4 database: it is 10 bytes long, shorter than a "
                                       "database's header");

    Bytes ace = jet4;
    std::copy_n("Standard ACE DB", 15, ace.begin() + 4);
    ace[0x14] = 2;
    EXPECT_EQ(openError(ace), "\"sample.mdb\" is an ACE database (.accdb format, version 2), not a Jet 3 or Jet 4 database: "
                              "it cannot be read");

    // Encoded pages are told from a header whose key alone says so by the catalog's page, which
    // every file has: plain, or plain once decoded with the key.
    Bytes encoded = jet4;
    setDecodedHeader(encoded, jet::Version::Jet4, jet::kHeaderDbKey, 0x12345678);
    EXPECT_EQ(openError(encoded), "\"sample.mdb\" is damaged: its header says that its pages are encoded (key 0x12345678), but "
                                  "they are not. To see what is wrong with it, run: settingsdb check \"sample.mdb\"");
    for (std::uint32_t n = 1; n < encoded.size() / 4096; ++n) {
        Bytes page(encoded.begin() + n * 4096, encoded.begin() + (n + 1) * 4096);
        jet::applyPageEncoding(page, 0x12345678, n);
        std::copy(page.begin(), page.end(), encoded.begin() + n * 4096);
    }
    EXPECT_EQ(openError(encoded), "\"sample.mdb\" is an encoded (encrypted) database: its pages cannot be read or written");
    encoded[2 * 4096] ^= 0xFF;  // and what reads neither way is damaged
    EXPECT_TRUE(contains(openError(encoded), "\"sample.mdb\" is damaged: its header says that its pages are encoded, but page 2 "));

    Bytes ragged(jet3.begin(), jet3.end() - 100);
    EXPECT_TRUE(contains(openError(ragged), "truncated or damaged"));

    // Larger than the format allows: only the size is needed to tell.
    for (auto [file, version] : {std::pair{&jet3, jet::Version::Jet3}, std::pair{&jet4, jet::Version::Jet4}}) {
        const auto& layout = jet::layoutFor(version);
        jettest::SparseFile huge(*file, layout.maxFileSize + layout.pageSize);
        std::string error;
        try {
            jet::Database db(huge, "sample.mdb", "");
        } catch (const jet::Error& e) {
            error = e.what();
        }
        EXPECT_TRUE(contains(error, "\"sample.mdb\" is larger than a database of its format can be: ")) << error;
    }

    Bytes catalog = jet3;
    catalog[2 * 2048] = 0x01;
    EXPECT_TRUE(contains(openError(catalog), "page 2 is not the catalog's table definition"));

    // The table's definition page replaced by a data page.
    MemoryFile probe(jet4);
    jet::Database db(probe, "sample.mdb", "");
    std::uint32_t tdef = db.table("Table1").page;
    Bytes wrongType = jet4;
    wrongType[static_cast<std::size_t>(tdef) * 4096] = 0x01;
    EXPECT_TRUE(contains(openError(wrongType), "page " + std::to_string(tdef) + " should be part of the definition of table Table1"));
}

TEST(Read, DeletedAndRelocatedRowsFollowPhysicalOrder) {
    LOAD_FIXTURE(bytes, "V2000/overflowTestV2000.mdb");
    // Page 27 holds Table1's first rows; slot 2 is a header whose data Access moved to page 28.
    const std::size_t page = 27 * 4096, table = page + 14;
    ASSERT_EQ(bytes[table + 5] & 0xC0, 0x40);
    auto deleteSlot = [&](Bytes& b, int slot) { b[table + 2 * slot + 1] |= 0xC0; };

    Bytes firstDeleted = bytes;
    deleteSlot(firstDeleted, 0);
    EXPECT_EQ(firstRowValues(firstDeleted, "Table1")["data1"], "row2col1");

    Bytes relocatedFirst = firstDeleted;
    deleteSlot(relocatedFirst, 1);
    auto values = firstRowValues(relocatedFirst, "Table1");
    EXPECT_EQ(values["data3"], "row3col3");
    EXPECT_EQ(values["data9"], "row3col9");
    EXPECT_EQ(values["data1"], "<NULL>");
}

namespace {

// File offset and length of the row holding `table`'s page map.
std::pair<std::size_t, std::size_t> pageMapRow(const Bytes& bytes, const std::string& table, const std::string& password) {
    MemoryFile file(bytes);
    jet::Database db(file, "sample.mdb", password);
    jet::RowPointer map = db.table(table).ownedMap;
    auto page = db.pager().page(map.page);
    auto slot = jet::parseDataPage(db.layout(), *page, map.page, "map page").slots.at(map.row);
    return {static_cast<std::size_t>(map.page) * db.layout().pageSize + slot.start, slot.length()};
}

}  // namespace

TEST(Read, FilesCutAtAPageBoundarySayTheyAreTruncated) {
    // A new settings database has one page each: header, global map, catalog definition, usage maps,
    // catalog rows, the table's definition and its row.
    const std::vector<std::pair<std::size_t, std::string>> cases = {
        {0, "is not a Jet 3 or Jet 4 database: it is empty"},
        {1, "is truncated or damaged: "},
        {2, "is truncated or damaged: "},
        {3, "is truncated or damaged: page 3, a data page holding the page map of table MSysObjects, lies beyond "
            "the end of the file (3 pages)"},
        {4, "is truncated or damaged: the page map of table MSysObjects names page 4, beyond the end of the file (4 pages)"},
        {5, "is truncated or damaged: page 5, part of the definition of table Variables"},
        {6, "is truncated or damaged: the page map of table Variables names page 6, beyond the end of the file (6 pages)"},
    };
    for (auto version : {jet::Version::Jet3, jet::Version::Jet4}) {
        const Bytes whole = jettest::settingsFile(version);
        const std::size_t pageSize = jet::layoutFor(version).pageSize;
        ASSERT_EQ(whole.size(), 7 * pageSize);
        for (const auto& [pages, message] : cases) {
            SCOPED_TRACE(::testing::Message() << (version == jet::Version::Jet3 ? "Jet 3" : "Jet 4") << ", " << pages << " pages");
            std::string error = openError(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(pages * pageSize)),
                                          "tv5q06", "Variables");
            EXPECT_NE(error.find("\"sample.mdb\" " + message), std::string::npos) << error;
        }
    }
}

// A file that starts as a Jet file is a database cut short wherever it ends; what ends before it
// shows that much is no database at all.
TEST(Read, FilesCutInsideTheirFirstPagesSayTheyAreTruncated) {
    for (auto version : {jet::Version::Jet3, jet::Version::Jet4}) {
        const Bytes whole = jettest::settingsFile(version);
        const std::size_t pageSize = jet::layoutFor(version).pageSize;
        const std::vector<std::pair<std::size_t, std::string>> cases = {
            {19, "\"sample.mdb\" is not a Jet 3 or Jet 4 database: it is 19 bytes long"},  // the engine's name not yet whole
            {20, "\"sample.mdb\" is truncated or damaged: it ends after 20 bytes, inside its header"},
            {255, "\"sample.mdb\" is truncated or damaged: it ends after 255 bytes, inside its header"},
            {256, "\"sample.mdb\" is truncated or damaged: 256 bytes, fewer than the 3 " + std::to_string(pageSize) +
                      "-byte pages of the smallest database"},
            {2 * pageSize + 1, "\"sample.mdb\" is truncated or damaged: " + std::to_string(2 * pageSize + 1) +
                                   " bytes, fewer than the 3"},
            {3 * pageSize + 1, "\"sample.mdb\" is truncated or damaged: its size (" + std::to_string(3 * pageSize + 1) +
                                   " bytes) is not a whole number of " + std::to_string(pageSize) + "-byte pages"},
        };
        for (const auto& [size, message] : cases) {
            SCOPED_TRACE(::testing::Message() << (version == jet::Version::Jet3 ? "Jet 3" : "Jet 4") << ", " << size << " bytes");
            EXPECT_EQ(openError(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)), "tv5q06").substr(0, message.size()),
                      message);
        }
    }
    EXPECT_EQ(openError(Bytes(200, 0)), "\"sample.mdb\" is not a Jet 3 or Jet 4 database: it is 200 bytes long, shorter than a "
                                        "database's header");
    EXPECT_EQ(openError(Bytes(1, 0)).find("\"sample.mdb\" is not a Jet 3 or Jet 4 database: it is 1 byte long,"), 0u);
}

TEST(Read, AccessFilesCutAtAnyPageReadAsBeforeOrSayTheyAreTruncated) {
    for (const char* name : {"V1997/testV1997.mdb", "V2000/testV2000.mdb"}) {
        LOAD_FIXTURE(whole, name);
        const std::size_t pageSize = whole[0x14] == 0 ? 2048 : 4096;
        const auto expected = firstRowValues(whole, "Table1");
        for (std::size_t pages = 0; pages * pageSize < whole.size(); ++pages) {
            SCOPED_TRACE(::testing::Message() << name << " cut to " << pages << " pages");
            Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(pages * pageSize));
            try {
                EXPECT_EQ(firstRowValues(cut, "Table1"), expected);
            } catch (const jet::Error& e) {
                const std::string error = e.what();
                EXPECT_NE(error.find(pages ? "is truncated or damaged: " : "is not a Jet 3 or Jet 4 database"), std::string::npos)
                    << error;
            }
        }
    }
}

TEST(Read, DamagedPageMapsAreReportedWithoutWalkingThem) {
    const Bytes whole = jettest::settingsFile(jet::Version::Jet4);
    const auto [mapAt, mapLength] = pageMapRow(whole, "MSysObjects", "tv5q06");
    ASSERT_EQ(mapLength, 69u);  // inline: type, start page, 64 bytes of bits
    auto error = [](platform::RandomAccessFile& file) {
        try {
            jet::Database db(file, "sample.mdb", "tv5q06");
            db.firstRow(db.table("Variables"));
        } catch (const jet::Error& e) {
            return std::string(e.what());
        }
        return std::string();
    };

    // An inline map naming a page past the end.
    Bytes inlineBeyond = whole;
    inlineBeyond[mapAt + 5 + 100 / 8] |= 1 << (100 % 8);
    MemoryFile shortFile(inlineBeyond);
    const std::string advice = ". To see what is wrong with it, run: settingsdb check \"sample.mdb\"";
    EXPECT_EQ(error(shortFile), "\"sample.mdb\" is truncated or damaged: the page map of table MSysObjects names page 100, "
                                "beyond the end of the file (7 pages)" + advice);

    // A 2 GB file, all but its first pages a hole, whose catalog map refers 16 or 17 times to one
    // bitmap page with every bit set: 32736 pages each, in all 523776 (every page but the last 512)
    // or 556512 (more than the file has).
    Bytes claims = whole;
    claims.resize(8 * 4096, 0);
    claims[7 * 4096] = jet::kPageUsageBitmap;
    claims[7 * 4096 + 1] = 0x01;
    std::fill(claims.begin() + 7 * 4096 + 4, claims.end(), 0xFF);
    claims[mapAt] = jet::kMapReference;
    for (std::size_t k = 0; k < 17; ++k) jet::put32(claims, mapAt + 1 + 4 * k, 7);
    const std::uint64_t twoGB = jet::layoutFor(jet::Version::Jet4).maxFileSize;
    jettest::SparseFile all(claims, twoGB);
    EXPECT_EQ(error(all), "\"sample.mdb\" is truncated or damaged: the page map of table MSysObjects names page 556511, "
                          "beyond the end of the file (524288 pages)" + advice);
    jet::put32(claims, mapAt + 1 + 4 * 16, 0);
    jettest::SparseFile holes(claims, twoGB);
    EXPECT_EQ(error(holes), "\"sample.mdb\" is damaged: the page map of table MSysObjects names more than 64 pages that "
                            "are not its data pages" + advice);
}

TEST(Read, AScanKeepsOnlyAFewPagesInMemory) {
    // The table's map names 300 pages of its own, none with a live row: the scan reads them all.
    Bytes bytes = jettest::settingsFile(jet::Version::Jet4);
    const auto& layout = jet::layoutFor(jet::Version::Jet4);
    const auto [mapAt, mapLength] = pageMapRow(bytes, "Variables", "tv5q06");
    bytes[6 * 4096 + layout.data.rowTable + 1] |= 0xC0;  // the one row, deleted as Access deletes
    for (std::uint32_t p = 7; p < 307; ++p) {
        Bytes empty = jet::buildDataPage(layout, 5, {});
        bytes.insert(bytes.end(), empty.begin(), empty.end());
        bytes[mapAt + 5 + p / 8] |= static_cast<std::uint8_t>(1 << (p % 8));
    }
    ASSERT_GE(mapLength, 5 + 307 / 8 + 1);
    MemoryFile file(bytes);
    jet::Database db(file, "sample.mdb", "tv5q06");
    EXPECT_FALSE(db.firstRow(db.table("Variables")));
    EXPECT_LE(file.faults().reads, 1 + 305);  // the header probe, then no page but the header and global map twice
    EXPECT_LE(db.pager().cachedPages(), jet::Pager::kCachedPages);
}
