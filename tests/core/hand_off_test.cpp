// Subject clicks and the hand-off: the record, the wait, the introduction program, the end.
#include <gtest/gtest.h>

#include <optional>

#include "support.h"

using namespace testing_support;

namespace {

// A Download-edition launcher on a freshly installed course. Change the machine, then start().
struct StartedLauncher {
    fake::FakePlatform machine;
    Launch launch;

    explicit StartedLauncher(std::string level = "5") : launch(machine, std::move(level)) { installCourse(machine); }

    // Runs start-up and clears the database log, so that it holds only what the hand-off does.
    ::testing::AssertionResult start() {
        if (auto code = launch.start()) return ::testing::AssertionFailure() << "start-up ended with exit code " << *code;
        launch.database->log.clear();
        return ::testing::AssertionSuccess();
    }
    std::optional<int> click(const std::string& button) {
        return machine.runToEnd([&] { launch.button(button).click(); });
    }
};

std::vector<std::string> handOffWrite(const std::string& practice, const std::string& term, const std::string& level,
                                      const std::string& contentDir) {
    return {"Edit", "CDPath=" + contentDir, "Practicetype=" + practice, "TermSelected=" + term,
            "LevelSelected=" + level, "HDPath=" + kInstall, "WinSys=C:\\WINDOWS\\system32", "Update",
            "Refresh " + kInstall + "Variables.dor ;pwd=" + kPassword + " Variables"};
}

}  // namespace

TEST(HandOff, EachSubjectRecordsItsChoiceStartsTheIntroductionAndEnds) {
    // History and Geography are shown from level 7 on.
    struct Case { const char* level; const char* button; const char* subject; const char* practice; std::vector<std::string> cleared; };
    for (const Case& c : {Case{"5", "cmdEnglish", "English", "En", {"cmdMaths", "cmdScience", "cmdGeog", "cmdHistory"}},
                          Case{"5", "cmdMaths", "Maths", "Ma", {"cmdEnglish", "cmdScience", "cmdGeog", "cmdHistory"}},
                          Case{"5", "cmdScience", "Science", "Sc", {"cmdMaths", "cmdEnglish", "cmdGeog", "cmdHistory"}},
                          Case{"7", "cmdHistory", "History", "Hi", {"cmdMaths", "cmdScience", "cmdGeog", "cmdEnglish"}},
                          Case{"7", "cmdGeog", "Geog", "Ge", {"cmdMaths", "cmdScience", "cmdEnglish", "cmdHistory"}}}) {
        StartedLauncher run(c.level);
        ASSERT_TRUE(run.start()) << c.button;
        const double before = run.machine.clock();
        EXPECT_EQ(run.click(c.button), 0) << c.button;

        EXPECT_EQ(run.launch.context.config.subject, c.subject);
        EXPECT_EQ(run.launch.database->log, handOffWrite(c.practice, "0", c.level, kInstall + c.subject + "\\"))
            << c.button << ": the edit of the row the load made current, then a refresh";
        EXPECT_EQ(run.launch.database->row["CDDrive"], "Q") << "the Download edition leaves the drive columns alone";
        EXPECT_EQ(run.launch.database->row["CDDriveSpecified"], "0");
        EXPECT_EQ(run.machine.sounds, std::vector<std::string>{kInstall + "Sound\\Sclick.wav"});
        EXPECT_EQ(run.machine.programStarts, std::vector<std::string>{kInstall + "06IntroO.tvo"});
        EXPECT_EQ(run.machine.taskbarShows, 1) << "shown by the hand-off, not again by the unload";
        const double waited = run.machine.clock() - before;
        EXPECT_GE(waited, 0.5);
        EXPECT_LE(waited, 1.55);
        // Asleep until the second is up: woken once, or twice where the clock's rounding falls short.
        EXPECT_GE(run.machine.waits.size(), 1u) << c.button;
        EXPECT_LE(run.machine.waits.size(), 2u) << c.button << ": the wait spins instead of sleeping";
        for (const auto& name : c.cleared) EXPECT_EQ(run.launch.button(name).selectedWrites, 1) << name;
        EXPECT_EQ(run.launch.button(c.button).selectedWrites, 0) << "the clicked button is not touched";
        EXPECT_EQ(run.launch.view().picture, nullptr) << "pictures released by the unload";
    }
}

TEST(HandOff, AMissingClickSoundCarriesOnOtherFaultsStopAtTheirStepKeepingWhatCameBefore) {
    struct Case {
        const char* what;
        const char* missingFile;  // relative to the install folder
        bool failUpdate;
        std::optional<int> exitCode;  // none: the menu stays
        int commits;
        int taskbarShows;
        bool started;
        std::string reportNames;  // "" when nothing is reported
        platform::MessageIcon icon = platform::MessageIcon::Stop;
    };
    for (const Case& c : {
             Case{"missing click sound", "Sound\\Sclick.wav", false, 0, 1, 1, true, ""},
             Case{"missing introduction program", "06IntroO.tvo", false, 1, 1, 1, false, kInstall + "06IntroO.tvo"},
             // Offered again, and cancelled (the fake's default answer): the choice is the pupil's again.
             Case{"failed write", nullptr, true, std::nullopt, 0, 0, false, "Variables.dor", platform::MessageIcon::Warning},
         }) {
        StartedLauncher run;
        if (c.missingFile) run.machine.removeFile(kInstall + c.missingFile);
        ASSERT_TRUE(run.start()) << c.what;
        run.launch.database->failUpdate = c.failUpdate;
        EXPECT_EQ(run.click("cmdMaths"), c.exitCode) << c.what;
        EXPECT_EQ(run.launch.database->commits, c.commits) << c.what;
        EXPECT_EQ(run.launch.database->row["Practicetype"], c.commits ? "Ma" : "old") << c.what;
        EXPECT_EQ(run.machine.taskbarShows, c.taskbarShows) << c.what;
        EXPECT_EQ(run.machine.programStarts.size(), c.started ? 1u : 0u) << c.what;
        if (c.reportNames.empty()) {
            EXPECT_TRUE(run.machine.messages.empty()) << c.what;
        } else {
            ASSERT_EQ(run.machine.messages.size(), 1u) << c.what;
            EXPECT_NE(run.machine.messages[0].text.find(c.reportNames), std::string::npos) << run.machine.messages[0].text;
            EXPECT_EQ(run.machine.messages[0].icon, c.icon) << c.what;
            EXPECT_EQ(run.machine.messages[0].owner, run.launch.view().handle()) << c.what;
        }
    }
}

TEST(HandOff, WithoutATermTheProcessEndsWithoutWritingStartingOrShowingTheTaskbar) {
    StartedLauncher run;
    ASSERT_TRUE(run.start());
    run.launch.context.config.termSelected.clear();
    EXPECT_EQ(run.machine.runToEnd([&] { run.launch.window->UpdateVariables(); }), 0);
    EXPECT_TRUE(run.launch.database->log.empty());
    EXPECT_TRUE(run.machine.programStarts.empty());
    EXPECT_EQ(run.machine.taskbarShows, 0);
}

TEST(HandOff, TheWaitEndsAcrossMidnight) {
    for (double start : {86399.2, 86399.6, 86399.95}) {
        StartedLauncher run;
        ASSERT_TRUE(run.start()) << start;
        run.machine.setClock(start);
        EXPECT_EQ(run.click("cmdMaths"), 0) << start;
        EXPECT_EQ(run.machine.programStarts.size(), 1u) << start;
        double slept = 0;
        for (double w : run.machine.waits) slept += w;
        EXPECT_LE(run.machine.waits.size(), 2u) << start;
        EXPECT_GE(slept, 0.5) << start;
        EXPECT_LE(slept, 1.55) << start << ": the wait lasted about a second";
    }
}

TEST(HandOff, ASecondClickDuringTheWaitWinsWithOneProgramStart) {
    StartedLauncher run;
    ASSERT_TRUE(run.start());
    // Scheduled now, it runs at the first pump of the first hand-off's wait.
    run.machine.schedule([&] { run.launch.button("cmdScience").click(); });
    EXPECT_EQ(run.click("cmdMaths"), 0);
    EXPECT_EQ(run.launch.database->commits, 2);
    EXPECT_EQ(run.launch.database->row["Practicetype"], "Sc");
    EXPECT_EQ(run.launch.database->row["CDPath"], kInstall + "Science\\");
    EXPECT_EQ(run.machine.programStarts.size(), 1u);
}
