// The launcher on the real database engine: runs on the fake machine with a settings database
// the builder made, then reads the record back from the file's bytes.
#include <gtest/gtest.h>

#include "app/error_report.h"
#include "app/startup.h"
#include "jet/builder.h"
#include "jet/database.h"
#include "platform/fake/memory_file.h"
#include "support.h"

using namespace testing_support;

namespace {

std::map<std::string, std::string> readRecord(fake::FakePlatform& machine, const std::string& password) {
    fake::MemoryFile file(machine.fileBytes(kInstall + "Variables.dor"));
    jet::Database db(file, "Variables.dor", password);
    jet::TableDef table = db.table("Variables");
    auto row = db.firstRow(table);
    std::map<std::string, std::string> record;
    if (!row) return record;
    for (const auto& column : table.columns) record[column.name] = db.value(table, *row, column).value_or("(null)");
    return record;
}

struct JetLaunch {
    fake::FakePlatform machine;
    Launch launch{machine};
    explicit JetLaunch(jet::Version version, bool cd) {
        installCourse(machine);
        jet::SettingsDatabaseOptions options;
        options.version = version;
        options.password = kPassword;
        for (auto& column : options.columns) {
            if (column.name == "CDDrive") column.value = "X";
            if (column.name == "CDDriveSpecified") column.value = "0";
        }
        machine.addFile(kInstall + "Variables.dor", jet::createSettingsDatabase(options));
        if (cd) {
            machine.addTextFile(kInstall + "CDVer", "");
            machine.setDrives({{'C', false}, {'E', true}});
            machine.addTextFile("E:\\L5T1.dor", "");
            machine.addTextFile("E:\\L5T2.dor", "");
        }
        launch.context.makeDataSource = [this] { return settings::createJetDataSource(machine); };
    }
};

}  // namespace

TEST(SettingsOnJet, DownloadEditionRecordsTheChoiceInTheFile) {
    for (jet::Version version : {jet::Version::Jet3, jet::Version::Jet4}) {
        JetLaunch run(version, false);
        ASSERT_FALSE(run.launch.start());
        EXPECT_EQ(run.machine.runToEnd([&] { run.launch.button("cmdEnglish").click(); }), 0);
        auto record = readRecord(run.machine, kPassword);
        EXPECT_EQ(record["CDPath"], kInstall + "English\\");
        EXPECT_EQ(record["Practicetype"], "En");
        EXPECT_EQ(record["TermSelected"], "0");
        EXPECT_EQ(record["LevelSelected"], "5");
        EXPECT_EQ(record["HDPath"], kInstall);
        EXPECT_EQ(record["WinSys"], "C:\\WINDOWS\\system32");
        EXPECT_EQ(record["CDDrive"], "X");
        EXPECT_EQ(record["CDDriveSpecified"], "0");
        EXPECT_EQ(run.machine.programStarts.size(), 1u);
    }
}

TEST(SettingsOnJet, CdEditionRecordsTheDriveThenTheSubject) {
    JetLaunch run(jet::Version::Jet3, true);
    ASSERT_FALSE(run.launch.start());
    ASSERT_FALSE(run.machine.runUntilIdle());
    auto record = readRecord(run.machine, kPassword);
    EXPECT_EQ(record["CDPath"], "E:\\");
    EXPECT_EQ(record["CDDrive"], "E");
    EXPECT_EQ(record["CDDriveSpecified"], "1");
    EXPECT_EQ(run.launch.view().textBox("TextCDDrive").text(), "E");
    EXPECT_EQ(run.machine.runToEnd([&] { run.launch.button("cmdScience").click(); }), 0);
    record = readRecord(run.machine, kPassword);
    EXPECT_EQ(record["CDPath"], "E:\\Science\\");
    EXPECT_EQ(record["TermSelected"], "2");
    EXPECT_EQ(record["Practicetype"], "Sc");
}

TEST(SettingsOnJet, AWrongPasswordOrAHeldFileIsReportedAndTheFileIsKept) {
    {
        JetLaunch run(jet::Version::Jet3, false);
        run.launch.context.constants.settingsPassword = "wrong1";
        EXPECT_EQ(run.machine.runToEnd([&] { app::runGuarded(run.machine, [&] { run.launch.start(); }); }), 1);
        ASSERT_EQ(run.machine.messages.size(), 1u);
        EXPECT_NE(run.machine.messages[0].text.find("ot a valid password"), std::string::npos) << run.machine.messages[0].text;
    }
    {
        JetLaunch run(jet::Version::Jet4, false);
        ASSERT_FALSE(run.launch.start());
        const auto before = run.machine.fileBytes(kInstall + "Variables.dor");
        run.machine.holdFileOpen(kInstall + "Variables.dor");
        EXPECT_EQ(run.machine.runToEnd([&] { run.launch.button("cmdMaths").click(); }), 1);
        ASSERT_EQ(run.machine.messages.size(), 1u);
        EXPECT_NE(run.machine.messages[0].text.find("in use"), std::string::npos) << run.machine.messages[0].text;
        EXPECT_EQ(run.machine.fileBytes(kInstall + "Variables.dor"), before);
        EXPECT_TRUE(run.machine.programStarts.empty());
    }
}
