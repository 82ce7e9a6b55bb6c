// Subject clicks and the hand-off: the record, the wait, the introduction program, the end.
#include <gtest/gtest.h>

#include "support.h"

using namespace testing_support;

namespace {
std::vector<std::string> handOffWrite(const std::string& practice, const std::string& term,
                                      const std::string& contentDir) {
    return {"CDPath=" + contentDir, "Practicetype=" + practice, "TermSelected=" + term, "LevelSelected=5",
            "HDPath=" + kInstall, "WinSys=C:\\WINDOWS\\system32", "Update",
            "Refresh " + kInstall + "Variables.dor ;pwd=" + kPassword + " Variables"};
}
}  // namespace

TEST(HandOff, EachSubjectRecordsItsChoiceStartsTheIntroductionAndEnds) {
    struct Case { const char* button; const char* subject; const char* practice; std::vector<std::string> cleared; };
    for (const Case& c : {Case{"cmdEnglish", "English", "En", {"cmdMaths", "cmdScience", "cmdGeog", "cmdHistory"}},
                          Case{"cmdMaths", "Maths", "Ma", {"cmdEnglish", "cmdScience", "cmdGeog", "cmdHistory"}},
                          Case{"cmdScience", "Science", "Sc", {"cmdMaths", "cmdEnglish", "cmdGeog", "cmdHistory"}}}) {
        fake::FakePlatform machine;
        installCourse(machine);
        Launch launch(machine);
        ASSERT_FALSE(launch.start());
        launch.database->log.clear();
        const double before = machine.clock();
        EXPECT_EQ(machine.runToEnd([&] { launch.button(c.button).click(); }), 0) << c.button;

        EXPECT_EQ(launch.context.config.subject, c.subject);
        const std::string content = kInstall + c.subject + "\\";
        std::vector<std::string> expected = {"Edit"};
        for (auto& step : handOffWrite(c.practice, "0", content)) expected.push_back(step);
        EXPECT_EQ(launch.database->log, expected) << "the edit of the row the load made current, then a refresh";
        EXPECT_EQ(launch.database->row["CDDrive"], "Q") << "the Download edition leaves the drive columns alone";
        EXPECT_EQ(launch.database->row["CDDriveSpecified"], "0");
        EXPECT_EQ(machine.sounds, std::vector<std::string>{kInstall + "Sound\\Sclick.wav"});
        EXPECT_EQ(machine.programStarts, std::vector<std::string>{kInstall + "06IntroO.tvo"});
        EXPECT_EQ(machine.taskbarShows, 1) << "shown by the hand-off, not again by the unload";
        const double waited = machine.clock() - before;
        EXPECT_GE(waited, 0.5);
        EXPECT_LE(waited, 1.55);
        for (const auto& name : c.cleared) EXPECT_EQ(launch.button(name).selectedWrites, 1) << name;
        EXPECT_EQ(launch.button(c.button).selectedWrites, 0) << "the clicked button is not touched";
        EXPECT_EQ(launch.view().picture, nullptr) << "pictures released by the unload";
    }
}

TEST(HandOff, GeographyAndHistoryRecordTheirCodes) {
    fake::FakePlatform machine;
    installCourse(machine);
    Launch launch(machine, "7");
    ASSERT_FALSE(launch.start());
    EXPECT_EQ(machine.runToEnd([&] { launch.button("cmdGeog").click(); }), 0);
    EXPECT_EQ(launch.database->row["Practicetype"], "Ge");
    EXPECT_EQ(launch.database->row["CDPath"], kInstall + "Geog\\");
}

TEST(HandOff, MissingClickSoundPlaysTheDefaultAndCarriesOn) {
    fake::FakePlatform machine;
    installCourse(machine);
    machine.removeFile(kInstall + "Sound\\Sclick.wav");
    Launch launch(machine);
    ASSERT_FALSE(launch.start());
    EXPECT_EQ(machine.runToEnd([&] { launch.button("cmdMaths").click(); }), 0);
    EXPECT_EQ(machine.sounds, std::vector<std::string>{"(default system sound)"});
    EXPECT_EQ(machine.programStarts.size(), 1u);
}

TEST(HandOff, MissingIntroductionProgramIsReportedAfterTheRecordWasCommitted) {
    fake::FakePlatform machine;
    installCourse(machine);
    machine.removeFile(kInstall + "06IntroO.tvo");
    Launch launch(machine);
    ASSERT_FALSE(launch.start());
    EXPECT_EQ(machine.runToEnd([&] { launch.button("cmdMaths").click(); }), 1);
    EXPECT_EQ(launch.database->commits, 1);
    EXPECT_EQ(launch.database->row["Practicetype"], "Ma");
    EXPECT_EQ(machine.taskbarShows, 1);
    ASSERT_EQ(machine.messages.size(), 1u);
    EXPECT_NE(machine.messages[0].text.find(kInstall + "06IntroO.tvo"), std::string::npos) << machine.messages[0].text;
}

TEST(HandOff, AFailedWriteIsReportedAndNothingStarts) {
    fake::FakePlatform machine;
    installCourse(machine);
    Launch launch(machine);
    ASSERT_FALSE(launch.start());
    launch.database->failUpdate = true;
    EXPECT_EQ(machine.runToEnd([&] { launch.button("cmdMaths").click(); }), 1);
    EXPECT_EQ(launch.database->row["Practicetype"], "old");
    EXPECT_TRUE(machine.programStarts.empty());
    ASSERT_EQ(machine.messages.size(), 1u);
    EXPECT_NE(machine.messages[0].text.find("Variables.dor"), std::string::npos);
}

TEST(HandOff, WithoutATermNothingIsWrittenOrStarted) {
    fake::FakePlatform machine;
    installCourse(machine);
    Launch launch(machine);
    ASSERT_FALSE(launch.start());
    launch.context.config.termSelected.clear();
    launch.database->log.clear();
    EXPECT_EQ(machine.runToEnd([&] { launch.window->UpdateVariables(); }), 0);
    EXPECT_TRUE(launch.database->log.empty());
    EXPECT_TRUE(machine.programStarts.empty());
    EXPECT_EQ(machine.taskbarShows, 0);
}

TEST(HandOff, TheWaitEndsAcrossMidnight) {
    for (double start : {86399.2, 86399.6, 86399.95}) {
        fake::FakePlatform machine;
        installCourse(machine);
        Launch launch(machine);
        ASSERT_FALSE(launch.start());
        machine.setClock(start);
        EXPECT_EQ(machine.runToEnd([&] { launch.button("cmdMaths").click(); }), 0) << start;
        EXPECT_EQ(machine.programStarts.size(), 1u) << start;
        EXPECT_LT(machine.pumps, 100) << start << ": the wait lasted about a second";
    }
}

TEST(HandOff, ASecondClickDuringTheWaitWinsWithOneProgramStart) {
    fake::FakePlatform machine;
    installCourse(machine);
    Launch launch(machine);
    ASSERT_FALSE(launch.start());
    // Scheduled now, it runs at the first pump of the first hand-off's wait.
    machine.schedule([&] { launch.button("cmdScience").click(); });
    EXPECT_EQ(machine.runToEnd([&] { launch.button("cmdMaths").click(); }), 0);
    EXPECT_EQ(launch.database->commits, 2);
    EXPECT_EQ(launch.database->row["Practicetype"], "Sc");
    EXPECT_EQ(launch.database->row["CDPath"], kInstall + "Science\\");
    EXPECT_EQ(machine.programStarts.size(), 1u);
}
