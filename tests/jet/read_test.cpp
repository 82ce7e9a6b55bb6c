// Opening real Access-made files: formats, passwords, tables and first rows, and the files we refuse.
#include <gtest/gtest.h>

#include "jet/format.h"
#include "jet/header.h"
#include "support.h"

using jet::Bytes;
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

void setDecodedHeader(Bytes& file, jet::Version v, std::size_t offset, std::uint32_t value) {
    Bytes page0(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(jet::layoutFor(v).pageSize));
    jet::applyHeaderMask(page0, v);
    jet::put32(page0, offset, value);
    jet::applyHeaderMask(page0, v);
    std::copy(page0.begin(), page0.end(), file.begin());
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

    EXPECT_TRUE(contains(openError(Bytes(4096, 'x')), "\"sample.mdb\" is not a Jet database file"));
    EXPECT_TRUE(contains(openError(Bytes(10, 0)), "too short"));

    Bytes ace = jet4;
    std::copy_n("Standard ACE DB", 15, ace.begin() + 4);
    ace[0x14] = 2;
    EXPECT_TRUE(contains(openError(ace), "ACE database (.accdb format"));

    Bytes encoded = jet4;
    setDecodedHeader(encoded, jet::Version::Jet4, jet::kHeaderDbKey, 0x12345678);
    EXPECT_TRUE(contains(openError(encoded), "encoded (encrypted)"));

    Bytes ragged(jet3.begin(), jet3.end() - 100);
    EXPECT_TRUE(contains(openError(ragged), "truncated or damaged"));

    // Cut at a page boundary: the table's pages are missing.
    Bytes short3(jet3.begin(), jet3.begin() + 20 * 2048);
    EXPECT_TRUE(contains(openError(short3), "the file has only 20 pages"));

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
