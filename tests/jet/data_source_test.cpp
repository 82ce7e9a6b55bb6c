// The settings data source on the in-memory backend: open and write sequences, discarded edits,
// properties that wait for Refresh, and the errors callers see.
#include <gtest/gtest.h>

#include "jet/builder.h"
#include "jet/commit.h"
#include "platform/fake/fake_platform.h"
#include "platform/fake/memory_file.h"
#include "settings/data_source.h"
#include "support.h"

namespace {

const std::string kPath = "C:\\Program Files\\Tavimo06\\Variables.dor";

class DataSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        jet::SettingsDatabaseOptions options;
        options.password = "tv5q06";
        options.columns = jet::SettingsDatabaseOptions::defaultSettingsColumns();
        options.columns[6].value = "D";
        platform.addFile(kPath, jet::createSettingsDatabase(options));
        source = settings::createJetDataSource(platform);
        source->DatabaseName = kPath;
        source->Connect = ";pwd=tv5q06";
        source->RecordSource = "Variables";
    }

    std::string stored(const std::string& column) {
        jet::Bytes bytes = platform.fileBytes(kPath);
        return jettest::firstRowValues(bytes, "Variables", "tv5q06")[column];
    }

    template <class F>
    std::string errorOf(F&& f) {
        try {
            f();
        } catch (const platform::Error& e) {
            return e.what();
        }
        return "";
    }

    fake::FakePlatform platform;
    std::unique_ptr<settings::DataSource> source;
};

}  // namespace

TEST_F(DataSourceTest, WriteSequenceCommitsAllColumnsAtOnce) {
    source->Refresh();
    EXPECT_EQ(source->Recordset().Value("cddrive"), "D");
    EXPECT_EQ(source->Recordset().Value("CDPath"), "");
    auto& rs = source->Recordset();
    rs.Edit();
    rs.Fields("CDPath").SetValue("E:\\");
    rs.Fields("cddrive").SetValue("E");
    rs.Fields("CDDriveSpecified").SetValue("1");
    EXPECT_EQ(stored("CDPath"), "<NULL>");  // nothing before Update
    rs.Update();
    EXPECT_EQ(stored("CDPath"), "E:\\");
    EXPECT_EQ(stored("CDDrive"), "E");
    EXPECT_EQ(stored("CDDriveSpecified"), "1");
    EXPECT_EQ(rs.Value("CDDrive"), "E");
    source->Refresh();
    EXPECT_EQ(source->Recordset().Value("CDDriveSpecified"), "1");
}

TEST_F(DataSourceTest, UncommittedEditsAreDiscarded) {
    source->Refresh();
    auto& rs = source->Recordset();
    rs.Edit();
    rs.Fields("CDDrive").SetValue("X");
    source->Refresh();
    EXPECT_THROW(source->Recordset().Update(), platform::Error);  // the edit is gone with its values
    rs.Edit();
    rs.Fields("CDDrive").SetValue("Y");
    rs.Edit();
    rs.Fields("Practicetype").SetValue("Sc");
    rs.Update();
    EXPECT_EQ(stored("CDDrive"), "D");
    EXPECT_EQ(stored("Practicetype"), "Sc");
    EXPECT_THROW(rs.Fields("CDDrive").SetValue("Z"), platform::Error);  // no edit in progress
}

TEST_F(DataSourceTest, PropertiesTakeEffectAtTheNextRefresh) {
    EXPECT_THROW(source->Recordset(), platform::Error);
    source->Refresh();
    source->DatabaseName = "C:\\elsewhere.dor";
    source->Connect = ";pwd=wrong";
    auto& rs = source->Recordset();
    rs.Edit();
    rs.Fields("HDPath").SetValue("C:\\Program Files\\Tavimo06\\");
    rs.Update();
    EXPECT_EQ(stored("HDPath"), "C:\\Program Files\\Tavimo06\\");
    EXPECT_NE(errorOf([&] { source->Refresh(); }).find("elsewhere.dor"), std::string::npos);
}

TEST_F(DataSourceTest, ErrorsNameWhatFailed) {
    source->Connect = "Access";
    EXPECT_EQ(errorOf([&] { source->Refresh(); }), "Not a valid password for \"" + kPath + "\": the launcher tried the settings password "
                                                   "it was built with. The file may belong to another course or edition. To see "
                                                   "what is wrong with it, run: settingsdb check \"" + kPath + "\"");
    source->Connect = ";PWD=tv5q06";
    source->Refresh();
    auto& rs = source->Recordset();
    EXPECT_NE(errorOf([&] { rs.Fields("Nope"); }).find("no column Nope in table Variables"), std::string::npos);
    rs.Edit();
    rs.Fields("TermSelected").SetValue(std::string(51, '9'));
    rs.Fields("LevelSelected").SetValue("5");
    EXPECT_NE(errorOf([&] { rs.Update(); }).find("Field too small"), std::string::npos);
    EXPECT_EQ(stored("LevelSelected"), "<NULL>");

    source->RecordSource = "Missing";
    EXPECT_NE(errorOf([&] { source->Refresh(); }).find("There is no table Missing"), std::string::npos);
}

TEST_F(DataSourceTest, FileHeldByAnotherProgramIsNotWritten) {
    source->Refresh();
    platform.holdFileOpen(kPath);
    jet::Bytes before = platform.fileBytes(kPath);
    auto& rs = source->Recordset();
    rs.Edit();
    rs.Fields("CDPath").SetValue("E:\\");
    EXPECT_THROW(rs.Update(), platform::FileInUse);
    EXPECT_TRUE(platform.fileBytes(kPath) == before);
    rs.Update();  // the other program has let go: the same edit commits
    EXPECT_EQ(stored("CDPath"), "E:\\");
}

// A program that opens the file sharing nothing refuses readers too: the Refresh that meets it
// fails, and the row read before stays current, with the edit under way, for a later try.
TEST_F(DataSourceTest, ARefreshThatCannotReadKeepsWhatWasRead) {
    source->Refresh();
    auto& rs = source->Recordset();
    rs.Edit();
    rs.Fields("CDPath").SetValue("E:\\");
    platform.faults(kPath).keepOpenExclusively(1);
    EXPECT_THROW(source->Refresh(), platform::FileInUse);
    EXPECT_EQ(source->Recordset().Value("CDDrive"), "D");
    source->Recordset().Update();
    EXPECT_EQ(stored("CDPath"), "E:\\");
    source->Refresh();
    EXPECT_EQ(source->Recordset().Value("CDPath"), "E:\\");
}

// A commit whose page write stops half-way on a disk that then fails leaves its page torn and its
// journal. Refresh settles the journal before it reads: while another program holds the file it
// reads the file as it stands, and a settling that cannot put the page back is reported.
TEST_F(DataSourceTest, RefreshSettlesAJournalLeftBehindBeforeItReads) {
    const std::string journal = kPath + "-journal";
    const jet::Bytes before = platform.fileBytes(kPath);
    source->Refresh();
    auto& rs = source->Recordset();
    rs.Edit();
    rs.Fields("CDPath").SetValue("E:\\");
    platform.faults(kPath).tearWrite(1).stopFrom(2);
    EXPECT_THROW(rs.Update(), jet::CommitError);
    platform.faults(kPath).clear();
    ASSERT_TRUE(platform.exists(journal));

    platform.holdFileOpen(kPath);
    EXPECT_NE(errorOf([&] { source->Refresh(); }).find("is damaged"), std::string::npos);
    EXPECT_TRUE(platform.exists(journal));
    platform.faults(kPath).failWrite(1);
    EXPECT_NE(errorOf([&] { source->Refresh(); }).find("the file may be damaged, and needs attention"), std::string::npos);
    EXPECT_TRUE(platform.exists(journal));

    source->Refresh();
    EXPECT_FALSE(platform.exists(journal));
    EXPECT_TRUE(platform.fileBytes(kPath) == before);
    EXPECT_EQ(source->Recordset().Value("CDDrive"), "D");
}

TEST_F(DataSourceTest, ACommitThatFailsOnTheDiskLeavesTheRecordAsItWas) {
    const jet::Bytes original = platform.fileBytes(kPath);
    struct Case {
        const char* name;
        void (*arm)(fake::FaultPlan&);
        const char* message;
    };
    const Case cases[] = {
        {"write fails", [](fake::FaultPlan& f) { f.failWrite(1); }, "Cannot write "},
        {"write stops half-way", [](fake::FaultPlan& f) { f.tearWrite(1); }, "There is not enough space on the disk"},
        {"flush fails", [](fake::FaultPlan& f) { f.failFlush(1); }, "Cannot flush "},
        {"page read back differs", [](fake::FaultPlan& f) { f.corruptWrite(1); }, "the page read back differs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform.addFile(kPath, original);
        source->Refresh();
        auto& rs = source->Recordset();
        rs.Edit();
        rs.Fields("CDPath").SetValue("E:\\");
        rs.Fields("CDDrive").SetValue("E");
        c.arm(platform.faults(kPath));
        const std::string error = errorOf([&] { rs.Update(); });
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find(platform::quoted(kPath)), std::string::npos) << error;
        EXPECT_NE(error.find("; the row of table Variables was left as it was"), std::string::npos) << error;
        EXPECT_EQ(rs.Value("CDDrive"), "D") << "the current row shows only what was committed";
        EXPECT_TRUE(platform.fileBytes(kPath) == original);
        rs.Update();  // the file is as it was, so the same edit can still commit
        EXPECT_EQ(stored("CDDrive"), "E");
        EXPECT_EQ(stored("CDPath"), "E:\\");
    }
}

TEST_F(DataSourceTest, LeftoverLockFileIsNoReasonToRefuse) {
    platform.addFile("C:\\Program Files\\Tavimo06\\Variables.ldb", std::vector<std::uint8_t>(64, 0));
    source->Refresh();
    auto& rs = source->Recordset();
    rs.Edit();
    rs.Fields("CDPath").SetValue("E:\\");
    rs.Update();
    EXPECT_EQ(stored("CDPath"), "E:\\");
}

TEST_F(DataSourceTest, TableWithoutRowsStopsAtEdit) {
    // Mark the only row deleted, as Access does.
    auto& bytes = platform.fileBytes(kPath);
    bytes[6 * 2048 + 10 + 1] |= 0xC0;
    source->Refresh();
    EXPECT_NE(errorOf([&] { source->Recordset().Edit(); }).find("No current record"), std::string::npos);
    EXPECT_EQ(source->Recordset().Value("CDDrive"), "");
}
