// Text values into typed columns: conversions per type, refusals that leave the file as it was,
// and Memo values that lived outside the row.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "jet/builder.h"
#include "jet/commit.h"
#include "jet/convert.h"
#include "jet/data_page.h"
#include "fixture_edits.h"
#include "support.h"

using jet::Bytes;
using jettest::changedPages;
using jettest::firstRowValues;
using jettest::fileWithLongMemo;
using jettest::memoText;

namespace {

// One column of each type the engine converts into, plus an AutoNumber key; Decimal on Jet 4 only.
Bytes typedFile(jet::Version version) {
    jet::SettingsDatabaseOptions options;
    options.version = version;
    options.columns.clear();
    for (const char* definition : {"ID:AutoNumber", "Flag:YesNo", "B:Byte", "I:Integer", "L:Long", "S:Single", "D:Double",
                             "C:Currency", "T:DateTime", "Name:Text(10)", "Code:Char(3)"})
        options.columns.push_back(jet::parseSettingsColumn(definition));
    if (version == jet::Version::Jet4) options.columns.push_back(jet::parseSettingsColumn("N:Decimal(10,2)"));
    return jet::createSettingsDatabase(options);
}

const char* versionName(jet::Version v) { return v == jet::Version::Jet3 ? "Jet 3" : "Jet 4"; }

}  // namespace

TEST(TypedEdit, TextIsConvertedForEachType) {
    struct Case {
        const char* column;
        const char* text;
        const char* shown;  // as the engine reads it back
    };
    const std::vector<Case> cases = {
        {"Flag", "True", "1"}, {"Flag", " yes ", "1"}, {"Flag", "ON", "1"}, {"Flag", "1", "1"}, {"Flag", "-1", "1"},
        {"Flag", "0.5", "1"}, {"Flag", "False", "0"}, {"Flag", "no", "0"}, {"Flag", " Off", "0"}, {"Flag", "0", "0"},
        {"Flag", "-0.0", "0"},
        {"B", "0", "0"}, {"B", "255", "255"}, {"B", " 3 ", "3"}, {"B", "2.5", "2"}, {"B", "3.5", "4"},
        {"B", "-0.4", "0"}, {"B", "254.5", "254"},
        {"I", "5", "5"}, {"I", "-32768", "-32768"}, {"I", "32767", "32767"}, {"I", "0.5", "0"}, {"I", "1.5", "2"},
        {"I", "-2.5", "-2"}, {"I", "-3.5", "-4"}, {"I", "2.500001", "3"}, {"I", "1e3", "1000"}, {"I", "+7", "7"},
        {"I", "32767.4", "32767"}, {"I", ".5", "0"}, {"I", "7.", "7"}, {"I", "0001", "1"},
        {"L", "-2147483648", "-2147483648"}, {"L", "2147483647", "2147483647"}, {"L", "2147483646.5", "2147483646"},
        {"S", "0.1", "0.1"}, {"S", "-1.5e10", "-1.5e+10"}, {"S", "1e-50", "0"},
        {"D", "444.555", "444.555"}, {"D", "-0.25", "-0.25"}, {"D", "1.7976931348623157e308", "1.7976931348623157e+308"},
        {"D", "1e-400", "0"},
        {"C", "12.34565", "12.3456"}, {"C", "12.34575", "12.3458"}, {"C", "-1234.5", "-1234.5000"}, {"C", "-0.00005", "0.0000"},
        {"C", "922337203685477.5807", "922337203685477.5807"}, {"C", "-922337203685477.5808", "-922337203685477.5808"},
        {"T", "2006-09-04", "2006-09-04 00:00:00"}, {"T", "2006-09-04 08:30:00", "2006-09-04 08:30:00"},
        {"T", " 2000-02-29 23:59:59 ", "2000-02-29 23:59:59"}, {"T", "1899-12-29 06:00:00", "1899-12-29 06:00:00"},
        {"T", "0100-01-01", "0100-01-01 00:00:00"}, {"T", "9999-12-31 23:59:59", "9999-12-31 23:59:59"},
        {"Name", "", ""}, {"Name", " as is ", " as is "},
        {"Code", "E", "E  "}, {"Code", "abc", "abc"}, {"Code", "", "   "}, {"Code", "€ü", "€ü "},  // fixed-length: padded
    };
    const std::vector<Case> decimalCases = {
        {"N", "-123.455", "-123.46"}, {"N", "123.445", "123.44"}, {"N", "99999999.99", "99999999.99"},
        {"N", "0.005", "0.00"}, {"N", "0.015", "0.02"}, {"N", "-0.001", "0.00"}, {"N", "7", "7.00"},
    };
    for (auto version : {jet::Version::Jet3, jet::Version::Jet4}) {
        const Bytes original = typedFile(version);
        auto all = cases;
        if (version == jet::Version::Jet4) all.insert(all.end(), decimalCases.begin(), decimalCases.end());
        for (const Case& c : all) {
            SCOPED_TRACE(std::string(versionName(version)) + ": " + c.column + " = \"" + c.text + "\"");
            Bytes edited = jettest::edit(original, "Variables", {{c.column, c.text}});
            auto before = firstRowValues(const_cast<Bytes&>(original), "Variables");
            auto after = firstRowValues(edited, "Variables");
            for (auto& [name, value] : before) EXPECT_EQ(after[name], name == c.column ? c.shown : value) << name;
            // Only the row's page changes, and only when the value does (the row starts at No).
            const auto pages = changedPages(original, edited, jet::layoutFor(version).pageSize);
            EXPECT_EQ(pages, before[c.column] == c.shown ? std::vector<std::uint32_t>{} : std::vector<std::uint32_t>{6});
        }
    }
}

TEST(TypedEdit, RefusalsNameTheValueAndTheTypeAndWriteNothing) {
    struct Case {
        const char* column;
        std::optional<std::string> text;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"I", "abc", "Type mismatch: \"abc\" cannot be stored in column I (Integer) of table Variables in \"test.mdb\""},
        {"I", "", "Type mismatch: \"\" cannot be stored in column I (Integer)"},
        {"I", "  ", "Type mismatch: \"  \" cannot be stored in column I (Integer)"},
        {"I", "1,5", "Type mismatch: \"1,5\""},   // "." is the decimal point in every locale
        {"I", "1 2", "Type mismatch: \"1 2\""},
        {"I", "--1", "Type mismatch: \"--1\""},
        {"I", "1e", "Type mismatch: \"1e\""},
        {"I", ".", "Type mismatch: \".\""},
        {"I", "0x10", "Type mismatch: \"0x10\""},
        {"I", "32768", "Overflow: \"32768\" is outside the range of column I (Integer) of table Variables in \"test.mdb\""},
        {"I", "-32769", "Overflow: \"-32769\""},
        {"I", "32767.5", "Overflow: \"32767.5\""},  // rounds to 32768
        {"I", "1e99999999", "Overflow: \"1e99999999\""},
        {"B", "-1", "Overflow: \"-1\" is outside the range of column B (Byte)"},
        {"B", "255.5", "Overflow: \"255.5\""},
        {"B", "256", "Overflow: \"256\""},
        {"L", "2147483648", "Overflow: \"2147483648\" is outside the range of column L (Long Integer)"},
        {"L", "-2147483648.6", "Overflow"},
        {"C", "922337203685477.58075", "Overflow: \"922337203685477.58075\" is outside the range of column C (Currency)"},
        {"S", "3.5e38", "Overflow: \"3.5e38\" is outside the range of column S (Single)"},
        {"D", "1e309", "Overflow: \"1e309\" is outside the range of column D (Double)"},
        {"D", "nan", "Type mismatch: \"nan\""},
        {"D", "inf", "Type mismatch: \"inf\""},
        {"T", "2006-9-4", "Type mismatch: \"2006-9-4\" cannot be stored in column T (Date/Time)"},
        {"T", "04/09/2006", "Type mismatch: \"04/09/2006\""},
        {"T", "2006-02-29", "Type mismatch: \"2006-02-29\""},
        {"T", "2006-09-04T08:30:00", "Type mismatch"},
        {"T", "2006-09-04 24:00:00", "Type mismatch"},
        {"T", "2006-09-04 08:30", "Type mismatch"},
        {"T", "0099-12-31", "Type mismatch"},
        {"T", "", "Type mismatch"},
        {"T", "38964", "Type mismatch"},
        {"Flag", "maybe", "Type mismatch: \"maybe\" cannot be stored in column Flag (Yes/No)"},
        {"Flag", "", "Type mismatch: \"\" cannot be stored in column Flag (Yes/No)"},
        {"Flag", "Y", "Type mismatch"},
        {"Flag", std::nullopt, "Cannot set column Flag (Yes/No) of table Variables in \"test.mdb\" to NULL: a Yes/No column holds Yes or No"},
        {"ID", "5", "Cannot set column ID (AutoNumber) of table Variables in \"test.mdb\": the database engine assigns its values"},
        {"Name", "elevenchars", "Field too small for the value of column Name of table Variables"},
        {"Code", "abcd", "Field too small for the value of column Code of table Variables in \"test.mdb\": 4 characters, the column holds 3"},
    };
    for (auto version : {jet::Version::Jet3, jet::Version::Jet4}) {
        const Bytes original = typedFile(version);
        auto all = cases;
        if (version == jet::Version::Jet4)
            all.push_back({"N", "123456789.1", "Overflow: \"123456789.1\" is outside the range of column N (Decimal(10,2))"});
        for (const Case& c : all) {
            SCOPED_TRACE(std::string(versionName(version)) + ": " + c.column + " = " + c.text.value_or("NULL"));
            fake::MemoryFile file(original);
            std::string error;
            try {
                jet::Database db(file, "test.mdb", "");
                auto t = db.table("Variables");
                // A good value first: one refusal and none of the changes is written.
                db.update(t, *db.firstRow(t), {{"Name", "first"}, {c.column, c.text}});
            } catch (const jet::Error& e) {
                error = e.what();
            }
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
            EXPECT_EQ(file.faults().writes, 0);
            EXPECT_TRUE(file.bytes() == original);
        }
    }
}

TEST(TypedEdit, AccessMadeColumnsThatAreNotTheEnginesToSetAreRefused) {
    LOAD_FIXTURE(jet4, "V2000/testV2000.mdb");
    LOAD_FIXTURE(secured, "V2000/withPasswordV2000.mdb");
    const auto error = [&](const Bytes& bytes, const char* password, const std::string& table, const std::string& column) {
        fake::MemoryFile file(bytes);
        try {
            jet::Database db(file, "sample.mdb", password);
            auto t = db.table(table);
            auto row = db.firstRow(t);
            if (!row) return std::string("no rows");
            db.update(t, *row, {{column, "1"}});
        } catch (const jet::Error& e) {
            EXPECT_TRUE(file.bytes() == bytes);
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    EXPECT_EQ(error(secured, "password", "Table1", "ID"),
              "Cannot set column ID (AutoNumber) of table Table1 in \"sample.mdb\": the database engine assigns its values");
    // A Replication ID without the AutoNumber bit is the user's, but text is not stored into one.
    EXPECT_EQ(error(secured, "password", "MSysNameMap", "GUID"),
              "Cannot set column GUID (Replication ID) of table MSysNameMap in \"sample.mdb\": text can be stored only in "
              "Text, Memo, Yes/No, number and Date/Time columns");
    EXPECT_EQ(error(jet4, "", "MSysObjects", "Id"),
              "Cannot set column Id (Long Integer) of table MSysObjects in \"sample.mdb\": the column is part of index Id, "
              "which would be left out of date");
    EXPECT_EQ(error(jet4, "", "MSysObjects", "Owner"),
              "Cannot set column Owner (Binary) of table MSysObjects in \"sample.mdb\": text can be stored only in Text, "
              "Memo, Yes/No, number and Date/Time columns");
}

// Access 97 sets bit 0x40 of the column flags on ordinary columns (flag bytes 0x42 and 0x43 are seen
// on Text, Integer and Date/Time columns); it means AutoNumber only on a Replication ID, as 0x04
// does only on a Long.
TEST(TypedEdit, FlagBitsCountOnlyOnTheTypesTheyBelongTo) {
    struct Case {
        const char* file;
        const char* table;
        const char* column;
        std::uint8_t flags;  // 0: as the file has them
        const char* text;
        const char* shown;  // as the engine reads it back; nullptr: refused with `refusal`
        const char* refusal = nullptr;
        std::uint8_t type = 0;  // 0: as the file has it
    };
    const std::vector<Case> cases = {
        {"V1997/overflowTestV1997.mdb", "Table1", "data1", 0x42, "edited", "edited"},
        {"V1997/testV1997.mdb", "Table1", "D", 0x43, "7", "7"},                                         // Integer
        {"V1997/testV1997.mdb", "Table1", "G", 0x43, "2006-09-04 08:30:00", "2006-09-04 08:30:00"},     // Date/Time
        {"V1997/testV1997.mdb", "Table1", "H", 0x43, "12.5", "12.5000"},                               // Currency
        {"V1997/testV1997.mdb", "Table1", "E", 0x43, "-5", "-5"},                                      // Long
        {"V1997/testV1997.mdb", "Table1", "C", 0x07, "9", "9"},                                        // Byte with 0x04
        {"V1997/testV1997.mdb", "Table1", "E", 0x07, "5", nullptr,
         "Cannot set column E (AutoNumber) of table Table1 in \"sample.mdb\": the database engine assigns its values"},
        {"V1997/testIndexCodesV1997.mdb", "Table13", "data", 0, "x", nullptr,  // as Access wrote it: 0x43
         "Cannot set column data (Replication ID) of table Table13 in \"sample.mdb\": the database engine assigns its values"},
        // Jet 3 has no Decimal type: a descriptor claiming one has no precision or scale to convert with.
        {"V1997/testV1997.mdb", "Table1", "D", 0, "7", nullptr,
         "Cannot set column D (type 0x10) of table Table1 in \"sample.mdb\": text can be stored only in Text, Memo, Yes/No, "
         "number and Date/Time columns", 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.column);
        LOAD_FIXTURE(original, c.file);
        const std::size_t flagsAt = jettest::columnFlagsAt(original, c.table, c.column);
        if (c.flags) original.at(flagsAt) = c.flags;
        if (c.type) original.at(flagsAt - jet::layoutFor(jet::Version::Jet3).column.flags) = c.type;
        fake::MemoryFile file(original);
        std::string error;
        try {
            jet::Database db(file, "sample.mdb", "");
            auto t = db.table(c.table);
            ASSERT_TRUE(!c.flags || t.find(c.column)->flags == c.flags);
            db.update(t, *db.firstRow(t), {{c.column, c.text}});
        } catch (const jet::Error& e) {
            error = e.what();
        }
        if (!c.shown) {
            EXPECT_EQ(error, c.refusal);
            EXPECT_TRUE(file.bytes() == original);
            continue;
        }
        EXPECT_EQ(error, "");
        auto before = firstRowValues(original, c.table);
        auto after = firstRowValues(file.bytes(), c.table);
        for (auto& [name, value] : before) EXPECT_EQ(after[name], name == c.column ? c.shown : value) << name;
        EXPECT_EQ(changedPages(original, file.bytes(), jet::layoutFor(jet::Version::Jet3).pageSize).size(), 1u);
    }
}

namespace {

std::uint16_t slotEntry(const Bytes& file, jet::Version version, std::uint32_t page, std::size_t slot) {
    const auto& L = jet::layoutFor(version);
    const std::size_t at = page * L.pageSize + L.data.rowTable + 2 * slot;
    return static_cast<std::uint16_t>(file[at] | file[at + 1] << 8);
}

}  // namespace

TEST(TypedEdit, AMemoStoredOutsideTheRowIsReplacedInlineAndItsRowsFreedAfterwards) {
    for (auto version : {jet::Version::Jet3, jet::Version::Jet4}) {
        SCOPED_TRACE(versionName(version));
        const Bytes original = fileWithLongMemo(version);
        const std::size_t pageSize = jet::layoutFor(version).pageSize;
        ASSERT_EQ(firstRowValues(const_cast<Bytes&>(original), "Variables")["Notes"], std::string(300, 'm') + " end");
        ASSERT_EQ(slotEntry(original, version, 7, 0) & 0xC000, 0);

        for (const std::optional<std::string>& value : {std::optional<std::string>("short now"), std::optional<std::string>()}) {
            Bytes edited = jettest::edit(original, "Variables", {{"Notes", value}});
            auto after = firstRowValues(edited, "Variables");
            EXPECT_EQ(after["Notes"], value.value_or("<NULL>"));
            EXPECT_EQ(after["Name"], "kept");
            EXPECT_EQ(changedPages(original, edited, pageSize), (std::vector<std::uint32_t>{6, 7}));
            EXPECT_EQ(slotEntry(edited, version, 7, 0) & 0xC000, 0xC000);  // deleted, as Access marks it
        }

        // The row's page is written first. When the long-value page's commit then fails and is put back,
        // the edit stands and the old rows are left unused: an orphan, never a pointer to a freed row.
        fake::MemoryFile file(original);
        jet::Database db(file, "test.mdb", "");
        auto t = db.table("Variables");
        auto row = db.firstRow(t);
        file.faults().failWrite(2);
        db.update(t, *row, {{"Notes", "short now"}});
        EXPECT_EQ(changedPages(original, file.bytes(), pageSize), std::vector<std::uint32_t>{6});
        Bytes after = file.bytes();
        EXPECT_EQ(firstRowValues(after, "Variables")["Notes"], "short now");

        // When the row's own commit fails, nothing changes at all.
        fake::MemoryFile failing(original);
        jet::Database db2(failing, "test.mdb", "");
        auto t2 = db2.table("Variables");
        auto row2 = db2.firstRow(t2);
        failing.faults().failWrite(1);
        EXPECT_THROW(db2.update(t2, *row2, {{"Notes", "short now"}}), jet::CommitError);
        EXPECT_TRUE(failing.bytes() == original);
    }
}

TEST(TypedEdit, AMemoWhosePointerLeadsNowhereIsRefusedUntouched) {
    for (auto version : {jet::Version::Jet3, jet::Version::Jet4}) {
        SCOPED_TRACE(versionName(version));
        Bytes damaged = fileWithLongMemo(version);
        const std::size_t pageSize = jet::layoutFor(version).pageSize;
        damaged[7 * pageSize + jet::kDataPageTdef] = 5;  // the long-value page claims to be table data
        fake::MemoryFile file(damaged);
        std::string error;
        try {
            jet::Database db(file, "test.mdb", "");
            auto t = db.table("Variables");
            db.update(t, *db.firstRow(t), {{"Notes", "x"}});
        } catch (const jet::Error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, "\"test.mdb\" is damaged: the long value of column Notes of table Variables: it points to row 0 "
                         "of page 7, which is not on a long-value page. To see what is wrong with it, run: settingsdb check \"test.mdb\"");
        EXPECT_TRUE(file.bytes() == damaged);
    }
}

namespace {

std::size_t rowStart(const Bytes& file, jet::Version version, std::uint32_t page, std::size_t slot) {
    return page * jet::layoutFor(version).pageSize + (slotEntry(file, version, page, slot) & 0x1FFF);
}

}  // namespace

// Freeing follows the old value's pointers; in a damaged file they can lead into another value,
// whose rows must never be freed. Each damage below is a page of a chain overwritten by another
// page, or a pointer changed.
TEST(TypedEdit, AMemoChainIsFreedOnlyWhenItIsProvablyTheValuesOwn) {
    for (auto version : {jet::Version::Jet3, jet::Version::Jet4}) {
        SCOPED_TRACE(versionName(version));
        const std::size_t pageSize = jet::layoutFor(version).pageSize;
        // Five pages each in both versions (Jet 4 stores text this long as UCS-2).
        const auto same = jettest::fileWithMemoChains(version, {memoText(10001, 0), memoText(10001, 1)});
        const auto other = jettest::fileWithMemoChains(version, {memoText(10001, 0), memoText(9000, 1)});
        ASSERT_EQ(same.chains.at(0).size(), 5u);
        ASSERT_EQ(other.chains.at(1).size(), 5u);
        const auto& a = other.chains[0];
        const auto& b = other.chains[1];
        const auto copyPage = [&](Bytes& f, std::uint32_t from, std::uint32_t to) {
            std::copy_n(f.begin() + static_cast<std::ptrdiff_t>(from * pageSize), pageSize,
                        f.begin() + static_cast<std::ptrdiff_t>(to * pageSize));
        };
        const auto pointTo = [&](Bytes& f, std::uint32_t page, std::uint32_t target) {
            jet::put32(f, rowStart(f, version, page, 0), jet::RowPointer{target, 0}.encode());
        };
        Bytes oneRow = fileWithLongMemo(version);  // 304 characters in one long-value row on page 7
        const std::size_t oneRowLength = version == jet::Version::Jet3 ? 304 : 306;  // Jet 4: compressed, FF FE first
        const Bytes oneRowHeader = {static_cast<std::uint8_t>(oneRowLength), 0x01, 0x00, 0x40};
        auto header = std::search(oneRow.begin() + static_cast<std::ptrdiff_t>(6 * pageSize),
                                  oneRow.begin() + static_cast<std::ptrdiff_t>(7 * pageSize), oneRowHeader.begin(), oneRowHeader.end());
        ASSERT_NE(header, oneRow.begin() + static_cast<std::ptrdiff_t>(7 * pageSize));
        --*header;  // the header now says a byte less

        struct Case {
            const char* damage;
            const Bytes* file;
            std::function<void(Bytes&)> apply;
            std::string message;
        };
        const std::string chain = "\"test.mdb\" is damaged: the long value of column Notes of table Variables";
        const auto& s = same.chains;
        const std::vector<Case> cases = {
            {"a page overwritten by the same page of a value as long", &same.file,
             [&](Bytes& f) { copyPage(f, s[1][3], s[0][3]); },
             chain + " shares row 0 of page " + std::to_string(s[1][4]) +
                 " with the long value of column Notes of table Variables (row 1 of page 6)"},
            {"a page overwritten by a page of a shorter value", &other.file, [&](Bytes& f) { copyPage(f, b[1], a[1]); },
             chain + ": its chain ends after " + std::to_string(version == jet::Version::Jet3 ? 9000 : 18000) + " of the " +
                 std::to_string(version == jet::Version::Jet3 ? 10001 : 20002) + " bytes its header gives"},
            {"the last row points on into another value", &other.file, [&](Bytes& f) { pointTo(f, a[4], b[0]); },
             chain + ": its chain goes on past the "},
            {"a row points back to the chain's first page", &other.file, [&](Bytes& f) { pointTo(f, a[2], a[0]); },
             chain + ": its chain of rows comes back to page " + std::to_string(a[0])},
            {"a row ends the chain early", &other.file, [&](Bytes& f) { jet::put32(f, rowStart(f, version, a[2], 0), 0); },
             chain + ": its chain ends after "},
            {"a row of the chain is deleted", &other.file,
             [&](Bytes& f) { f[a[2] * pageSize + jet::layoutFor(version).data.rowTable + 1] |= 0xC0; },
             chain + ": row 0 of page " + std::to_string(a[2]) + " is not a live row"},
            {"one row longer than its header says", &oneRow, [](Bytes&) {},
             chain + ": its one row (row 0 of page 7) holds " + std::to_string(oneRowLength) + " bytes, its header says " +
                 std::to_string(oneRowLength - 1)},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.damage);
            Bytes damaged = *c.file;
            c.apply(damaged);
            fake::MemoryFile file(damaged);
            std::string error;
            try {
                jet::Database db(file, "test.mdb", "");
                auto t = db.table("Variables");
                db.update(t, *db.firstRow(t), {{"Notes", "short"}});
            } catch (const jet::Error& e) {
                error = e.what();
            }
            EXPECT_EQ(error.substr(0, c.message.size()), c.message);
            EXPECT_EQ(file.faults().writes, 0);
            EXPECT_TRUE(file.bytes() == damaged);
        }

        // Undamaged, the first row's chain is freed, every row of it and nothing else.
        for (const auto* file : {&same, &other}) {
            Bytes edited = jettest::edit(file->file, "Variables", {{"Notes", "short"}});
            for (std::uint32_t page : file->chains[0]) EXPECT_EQ(slotEntry(edited, version, page, 0) & 0xC000, 0xC000) << page;
            std::vector<std::uint32_t> expected = {6};
            expected.insert(expected.end(), file->chains[0].begin(), file->chains[0].end());
            EXPECT_EQ(changedPages(file->file, edited, pageSize), expected);
            const auto rows = jettest::rowValues(edited, "Variables");
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_EQ(rows[0].at("Notes"), "short");
            EXPECT_EQ(rows[1].at("Notes"), memoText(file == &same ? 10001 : 9000, 1));
        }
    }
}

// The old value's rows are freed after the row's commit, so whatever fails from then on leaves the
// record changed: that is said, never "nothing was written". A Memo over more pages than the pager
// keeps makes freeing read its pages again. For a fault at each read and each write in turn, the
// outcome reported must be the file's (a failed flush or read-back takes the same ways as a write).
TEST(TypedEdit, WhatFailsAfterTheRowsCommitIsReportedAsLeftUndone) {
    for (auto version : {jet::Version::Jet3, jet::Version::Jet4}) {
        SCOPED_TRACE(versionName(version));
        const auto& L = jet::layoutFor(version);
        const std::size_t perPage = (L.pageSize - L.data.rowTable - 2 - jet::kLvalData) / L.textBytesPerChar();
        const auto memo = jettest::fileWithMemoChains(version, {memoText(perPage * (jet::Pager::kCachedPages + 6), 2)});
        const Bytes& original = memo.file;
        const auto& chain = memo.chains.at(0);
        ASSERT_GT(chain.size(), jet::Pager::kCachedPages);
        const std::string changed = "The record of table Variables in \"test.mdb\" was changed";

        enum Kind { Read, Write };
        int leftUndone = 0, refused = 0;
        for (Kind kind : {Read, Write}) {
            for (int nth = 1;; ++nth) {
                SCOPED_TRACE(::testing::Message() << "fault kind " << kind << " at " << nth);
                fake::MemoryFile file(original);
                jet::Database db(file, "test.mdb", "");
                auto t = db.table("Variables");
                auto row = db.firstRow(t);
                auto& plan = file.faults();
                const int reads = plan.reads, writes = plan.writes;
                if (kind == Read)
                    plan.failRead(nth);
                else
                    plan.failWrite(nth);
                std::optional<std::string> error;
                std::optional<bool> restored;
                try {
                    db.update(t, *row, {{"Notes", "short"}});
                } catch (const jet::CommitError& e) {
                    error = e.what();
                    restored = e.restored();
                } catch (const platform::Error& e) {
                    error = e.what();
                }
                const int done = kind == Read ? plan.reads - reads : plan.writes - writes;
                if (done < nth) {  // the fault was never reached: the edit did all it does
                    EXPECT_FALSE(error) << *error;
                    EXPECT_FALSE(db.leftUndone());
                    break;
                }
                const auto pages = changedPages(original, file.bytes(), L.pageSize);
                if (error && restored != false) {  // refused, or the row's commit put back
                    ++refused;
                    EXPECT_EQ(error->find(changed), std::string::npos) << *error;
                    EXPECT_TRUE(pages.empty());
                    continue;
                }
                if (error) {  // a page may be damaged: the message says which, and whether the record changed
                    EXPECT_NE(error->find("the file needs attention"), std::string::npos) << *error;
                    continue;
                }
                // The record holds the new value; the old rows are freed or, where not, said to be left.
                EXPECT_EQ(firstRowValues(file.bytes(), "Variables")["Notes"], "short");
                std::size_t freed = 0;
                for (std::uint32_t page : chain) freed += (slotEntry(file.bytes(), version, page, 0) & 0xC000) == 0xC000;
                for (std::uint32_t page : pages)
                    EXPECT_TRUE(page == 6 || std::find(chain.begin(), chain.end(), page) != chain.end()) << page;
                if (freed == chain.size()) {
                    EXPECT_FALSE(db.leftUndone()) << *db.leftUndone();
                } else {
                    ++leftUndone;
                    ASSERT_TRUE(db.leftUndone());
                    const std::string expected =
                        changed + "; " +
                        (freed ? std::to_string(chain.size() - freed) + " of its " + std::to_string(chain.size()) +
                                     " old long-value rows " + (chain.size() - freed == 1 ? "was" : "were")
                               : std::string("its old long-value rows were")) +
                        " not freed (harmless: nothing points to them): ";
                    EXPECT_EQ(db.leftUndone()->substr(0, expected.size()), expected);
                }
            }
        }
        EXPECT_GT(leftUndone, 0);
        EXPECT_GT(refused, 0);

        // Freeing's write stops half-way and putting the page back fails too: that page may be
        // damaged, and the message says so beside the record's change.
        fake::MemoryFile file(original, "test.mdb");
        jet::Database db(file, "test.mdb", "");
        auto t = db.table("Variables");
        auto row = db.firstRow(t);
        file.faults().tearWrite(2).failWrite(3);
        std::string error;
        try {
            db.update(t, *row, {{"Notes", "short"}});
        } catch (const jet::CommitError& e) {
            EXPECT_FALSE(e.restored());
            error = e.what();
        }
        const std::string expected = changed + ", but freeing its old long-value rows failed: Cannot write \"test.mdb\": ";
        EXPECT_EQ(error.substr(0, expected.size()), expected);
        EXPECT_NE(error.find("; putting the long-value page of table Variables back failed too ("), std::string::npos) << error;
        EXPECT_EQ(firstRowValues(file.bytes(), "Variables")["Notes"], "short");
    }
}
