// New settings databases: both formats, the password, the table and its row, and edits on them.
#include <gtest/gtest.h>

#include "jet/builder.h"
#include "jet/header.h"
#include "support.h"

using jet::Bytes;
using jettest::firstRowValues;
using fake::MemoryFile;

TEST(Builder, CreatesTheSettingsTableInBothFormats) {
    for (auto version : {jet::Version::Jet3, jet::Version::Jet4}) {
        SCOPED_TRACE(version == jet::Version::Jet3 ? "Jet 3" : "Jet 4");
        jet::SettingsDatabaseOptions options;
        options.version = version;
        options.password = "tv5q06";
        Bytes bytes = jet::createSettingsDatabase(options);
        EXPECT_EQ(bytes.size(), 7u * jet::layoutFor(version).pageSize);

        MemoryFile file(bytes);
        jet::Database db(file, "Variables.dor", "tv5q06");
        EXPECT_EQ(db.header().version, version);
        EXPECT_EQ(db.header().codePage, 1252);
        EXPECT_EQ(db.tableNames(), (std::vector<std::string>{"MSysObjects", "Variables"}));
        auto t = db.table("variables");
        std::vector<std::string> names;
        for (const auto& c : t.columns) names.push_back(c.name);
        EXPECT_EQ(names, (std::vector<std::string>{"CDPath", "Practicetype", "TermSelected", "LevelSelected", "HDPath",
                                                   "WinSys", "CDDrive", "CDDriveSpecified"}));
        EXPECT_EQ(t.find("CDPath")->length, 255 * jet::layoutFor(version).textBytesPerChar());
        auto row = db.firstRow(t);
        ASSERT_TRUE(row);
        for (const auto& c : t.columns) EXPECT_FALSE(db.value(t, *row, c)) << c.name;

        EXPECT_THROW(jet::Database(file, "Variables.dor", "TV5Q06"), jet::PasswordError);
        EXPECT_THROW(jet::Database(file, "Variables.dor", ""), jet::PasswordError);

        Bytes edited = jettest::edit(bytes, "Variables",
                                     {{"CDPath", "E:\\Science\\"}, {"Practicetype", "Sc"}, {"TermSelected", "2"},
                                      {"LevelSelected", "5"}, {"HDPath", "C:\\Program Files\\Tavimo06\\"},
                                      {"WinSys", "C:\\WINDOWS\\system32"}},
                                     "tv5q06");
        auto values = firstRowValues(edited, "Variables", "tv5q06");
        EXPECT_EQ(values["CDPath"], "E:\\Science\\");
        EXPECT_EQ(values["WinSys"], "C:\\WINDOWS\\system32");
        EXPECT_EQ(values["CDDrive"], "<NULL>");
        EXPECT_EQ(jettest::changedPages(bytes, edited, jet::layoutFor(version).pageSize), std::vector<std::uint32_t>{6});
    }
}

TEST(Builder, PasswordsAndInitialValues) {
    jet::SettingsDatabaseOptions options;
    options.version = jet::Version::Jet4;
    options.password = "pässwörd-with-20-chr";
    options.columns = {{"Name", 10, "Ωmega"}, {"Empty", 5, ""}, {"Null", 5, std::nullopt}};
    Bytes bytes = jet::createSettingsDatabase(options);
    auto values = firstRowValues(bytes, "Variables", options.password);
    EXPECT_EQ(values["Name"], "Ωmega");
    EXPECT_EQ(values["Empty"], "");
    EXPECT_EQ(values["Null"], "<NULL>");

    options.password = std::string(21, 'x');
    EXPECT_THROW(jet::createSettingsDatabase(options), jet::Error);
    options.password = "";
    EXPECT_EQ(firstRowValues(*std::make_unique<Bytes>(jet::createSettingsDatabase(options)), "Variables", "")["Name"], "Ωmega");

    options.version = jet::Version::Jet3;
    options.password = "Ω";
    EXPECT_THROW(jet::createSettingsDatabase(options), jet::Error);
    options.password = "secret";
    options.columns = {{"Name", 3, "toolong"}};
    EXPECT_THROW(jet::createSettingsDatabase(options), jet::Error);
}
