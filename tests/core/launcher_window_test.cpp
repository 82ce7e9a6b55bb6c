// The launcher window: load by edition and level, full-screen placement, timers, unload.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/error_report.h"
#include "support.h"

using namespace testing_support;
using platform::MousePointer;

TEST(LauncherWindow, DownloadEditionLoadsTheMenuAtOnce) {
    fake::FakePlatform machine;
    machine.setScreenSize(1920, 1080);
    installCourse(machine);
    Launch launch(machine);
    ASSERT_FALSE(launch.start());
    const app::LaunchConfig& config = launch.context.config;
    EXPECT_EQ(config.cdDrive, kInstall);
    EXPECT_EQ(config.termSelected, "0");
    EXPECT_EQ(launch.view().caption(), "Tavimo Vizirod 5 Tutorelle 2006 (Download Version)");
    EXPECT_EQ(launch.visibleSubjects(), (std::vector<std::string>{"cmdEnglish", "cmdMaths", "cmdScience"}));
    EXPECT_EQ(launch.button("cmdMaths").left(), 8880);
    EXPECT_EQ(launch.button("cmdMaths").top(), 4650);
    EXPECT_EQ(launch.button("cmdScience").left(), 6120);
    EXPECT_EQ(launch.button("cmdEnglish").left(), 9120);
    EXPECT_NE(launch.button("cmdGeog").selPicture, nullptr) << "hidden subjects still get their pictures";
    EXPECT_FALSE(launch.view().driveList("DrvList").visible());
    EXPECT_FALSE(launch.view().button("cmdCDDriveOK").visible());
    EXPECT_EQ(launch.view().pointerHistory.front(), MousePointer::Hourglass);
    EXPECT_EQ(launch.view().pointer, MousePointer::Arrow);
    EXPECT_EQ(launch.view().placement.width, 1920);
    EXPECT_EQ(launch.view().placement.height, 1080);
    EXPECT_EQ(launch.view().placement.x, 0);
    EXPECT_EQ(launch.database->log.front(), "Refresh " + kInstall + "Variables.dor ;pwd=" + kPassword + " Variables");
    EXPECT_EQ(launch.view().textBox("TextCDDrive").text(), "Q") << "bound to the row's CDDrive";
    EXPECT_FALSE(machine.runUntilIdle()) << "no timer runs in the Download edition";
    for (auto& timer : launch.view().timers()) EXPECT_EQ(timer->ticks, 0);
}

TEST(LauncherWindow, LayoutBackgroundAndCaptionFollowTheLevel) {
    struct Case {
        const char* level;
        std::vector<std::string> shown;
        std::vector<std::string> backgrounds;
        const char* captionStart;
    };
    const std::string b12 = kInstall + "Graphics\\Tq\\ESub12.jpg", b3456 = kInstall + "Graphics\\Tq\\ESub3456.jpg",
                      b78 = kInstall + "Graphics\\Tq\\ESub78.jpg";
    for (const Case& c : {
             Case{"1", {"cmdEnglish", "cmdMaths"}, {b12}, "Tavimo Vizirod 1 Tutorelle"},
             Case{"2", {"cmdEnglish", "cmdMaths"}, {b12}, "Tavimo Vizirod 2 Tutorelle"},
             Case{"2.5", {"cmdEnglish", "cmdMaths", "cmdScience"}, {b12, b3456}, "Tavimo Vizirod 2.5 Tutorelle"},
             Case{"5", {"cmdEnglish", "cmdMaths", "cmdScience"}, {b3456}, "Tavimo Vizirod 5 Tutorelle"},
             Case{"7", {"cmdEnglish", "cmdMaths", "cmdScience", "cmdHistory", "cmdGeog"}, {b78}, "Tavimo Secondary 1 Tutorelle"},
             Case{"8", {"cmdEnglish", "cmdScience", "cmdHistory", "cmdGeog"}, {b78}, "Tavimo Secondary 2 Tutorelle"},
         }) {
        fake::FakePlatform machine;
        installCourse(machine);
        Launch launch(machine, c.level);
        ASSERT_FALSE(launch.start()) << c.level;
        EXPECT_EQ(launch.visibleSubjects(), c.shown) << c.level;
        std::vector<std::string> backgrounds;
        for (const auto& path : machine.pictureLoads)
            if (path.find("ESub") != std::string::npos) backgrounds.push_back(path);
        EXPECT_EQ(backgrounds, c.backgrounds) << c.level;
        EXPECT_EQ(launch.view().caption().rfind(c.captionStart, 0), 0u) << launch.view().caption();
        const double level = std::stod(c.level);
        if (level <= 2) {
            EXPECT_EQ(launch.button("cmdEnglish").left(), 8360);
            EXPECT_EQ(launch.button("cmdEnglish").top(), 700);
            EXPECT_EQ(launch.button("cmdMaths").top(), 4500);
        } else if (level >= 7) {
            EXPECT_EQ(launch.button("cmdMaths").left(), 3240) << "design place";
            EXPECT_EQ(launch.button("cmdGeog").top(), 4680);
        }
    }
}

TEST(LauncherWindow, AMaximizedWindowIsRestoredThenCoversThePrimaryScreen) {
    fake::FakePlatform machine;
    installCourse(machine);
    Launch launch(machine);
    ASSERT_FALSE(launch.start());
    launch.view().setWindowState(platform::WindowState::Maximized);
    machine.setScreenSize(800, 600);
    launch.window->WinFullScrn();
    EXPECT_EQ(launch.view().state, platform::WindowState::Normal);
    EXPECT_EQ(launch.view().placement.width, 800);
    EXPECT_EQ(launch.view().placement.height, 600);
}

TEST(LauncherWindow, AChangeOfScreenCoversTheNewScreenAndLaysTheMenuOutAsAtLoad) {
    // A projector plugged in in duplicate mode, a remote session reconnected at another size.
    struct Case { int fromWidth, fromHeight, toWidth, toHeight; };
    for (const Case& c : {Case{1920, 1080, 1024, 768}, Case{1024, 768, 1920, 1080}, Case{1024, 768, 800, 600}}) {
        SCOPED_TRACE(std::to_string(c.fromWidth) + "x" + std::to_string(c.fromHeight) + " to " +
                     std::to_string(c.toWidth) + "x" + std::to_string(c.toHeight));
        // The course's background is 800 x 600 pixels: the design's canvas.
        const std::string background = kInstall + "Graphics\\Tq\\ESub3456.jpg";
        fake::FakePlatform machine;
        installCourse(machine);
        machine.addPictureFile(background, 800, 600);
        machine.setScreenSize(c.fromWidth, c.fromHeight);
        Launch launch(machine);
        ASSERT_FALSE(launch.start());
        launch.view().setWindowState(platform::WindowState::Maximized);
        machine.changeScreen(c.toWidth, c.toHeight);

        // What a launcher started on the new screen shows.
        fake::FakePlatform fresh;
        installCourse(fresh);
        fresh.addPictureFile(background, 800, 600);
        fresh.setScreenSize(c.toWidth, c.toHeight);
        Launch atLoad(fresh);
        ASSERT_FALSE(atLoad.start());

        fake::FakeWindow& window = launch.view();
        EXPECT_EQ(window.state, platform::WindowState::Normal);
        EXPECT_EQ(window.placement.x, 0);
        EXPECT_EQ(window.placement.y, 0);
        EXPECT_EQ(window.placement.width, c.toWidth);
        EXPECT_EQ(window.placement.height, c.toHeight);
        EXPECT_EQ(window.controls().layout().canvas(), atLoad.view().controls().layout().canvas());
        for (const std::string& name : launch.visibleSubjects()) {
            const canvas::PixelRect r = window.controls().placeOf(launch.button(name).id);
            EXPECT_EQ(r, atLoad.view().controls().placeOf(atLoad.button(name).id)) << name;
            EXPECT_LE(r.left + r.width, c.toWidth) << name << " off the screen";
            EXPECT_LE(r.top + r.height, c.toHeight) << name << " off the screen";
        }
    }
}

TEST(LauncherWindow, AChangeOfScreenWhileMinimisedLeavesItMinimisedToComeBackOverTheNewScreen) {
    fake::FakePlatform machine;
    installCourse(machine);
    Launch launch(machine);
    ASSERT_FALSE(launch.start());
    fake::FakeWindow& window = launch.view();
    window.minimise();
    machine.changeScreen(1280, 1024);
    EXPECT_EQ(window.state, platform::WindowState::Minimized);
    EXPECT_FALSE(window.active()) << "the change of screen took the activation";
    EXPECT_EQ(window.placement.width, 1280);
    EXPECT_EQ(window.placement.height, 1024);
}

// Under a box of its own (the held-file box, the insert-the-disc box) or behind another program,
// a change of screen sizes the window and lays it out again, and takes no activation: the box
// keeps the keyboard, the other program stays in front.
TEST(LauncherWindow, AChangeOfScreenUnderABoxOrBehindAnotherProgramTakesNoActivation) {
    for (bool underABox : {true, false}) {
        SCOPED_TRACE(underABox ? "under its box" : "behind another program");
        fake::FakePlatform machine;
        installCourse(machine);
        Launch launch(machine);
        ASSERT_FALSE(launch.start());
        fake::FakeWindow& window = launch.view();
        const canvas::PixelRect before = window.controls().layout().canvas();
        bool tookActivation = true;
        auto change = [&] {
            machine.changeScreen(1280, 1024);
            tookActivation = window.active();
        };
        if (underABox) {
            machine.onMessageBox = [&](const fake::MessageRecord&) { change(); };
            machine.messageBox(&window, "The settings file is in use", "Tavimo", platform::MessageIcon::Warning,
                               platform::MessageButtons::RetryCancel);
            EXPECT_TRUE(window.active()) << "the box gives the activation back as it closes";
        } else {
            window.deactivate();
            change();
        }
        EXPECT_FALSE(tookActivation);
        EXPECT_EQ(window.placement.width, 1280);
        EXPECT_EQ(window.placement.height, 1024);
        EXPECT_NE(window.controls().layout().canvas(), before) << "laid out for the new screen";
    }
}

TEST(LauncherWindow, LoadErrorsEndTheProcessWithAReportNamingWhatFailed) {
    struct Case { const char* what; std::string missing; bool failDatabase; std::string named; };
    for (const Case& c : {Case{"subject picture", kInstall + "Graphics\\Tq\\DGeog2.gif", false, "DGeog2.gif"},
                          Case{"background", kInstall + "Graphics\\Tq\\ESub3456.jpg", false, "ESub3456.jpg"},
                          Case{"settings database", "", true, "Variables.dor"}}) {
        fake::FakePlatform machine;
        installCourse(machine);
        if (!c.missing.empty()) machine.removeFile(c.missing);
        Launch launch(machine);
        launch.database->failRefresh = c.failDatabase;
        EXPECT_EQ(machine.runToEnd([&] { app::runGuarded(machine, nullptr, [&] { launch.start(); }); }), 1) << c.what;
        ASSERT_EQ(machine.messages.size(), 1u) << c.what;
        EXPECT_NE(machine.messages[0].text.find(c.named), std::string::npos) << machine.messages[0].text;
        EXPECT_EQ(machine.messages[0].icon, platform::MessageIcon::Stop);
    }
}

TEST(LauncherWindow, CloseShowsTheTaskbarReleasesPicturesAndEnds) {
    fake::FakePlatform machine;
    installCourse(machine);
    Launch launch(machine);
    ASSERT_FALSE(launch.start());
    EXPECT_EQ(machine.runToEnd([&] { launch.view().requestClose(); }), 0);
    EXPECT_EQ(machine.taskbarShows, 1);
    EXPECT_EQ(launch.view().picture, nullptr);
    for (const char* name : {"cmdEnglish", "cmdMaths", "cmdScience", "cmdHistory", "cmdGeog", "cmdCDDriveOK"}) {
        EXPECT_EQ(launch.button(name).picture, nullptr) << name;
        EXPECT_EQ(launch.button(name).altPicture, nullptr) << name;
        EXPECT_EQ(launch.button(name).selPicture, nullptr) << name;
    }
}

TEST(LauncherWindow, TabOrderPutsThePickerLabelRightBeforeTheListItNames) {
    // The system takes a list's name for screen readers from the label just before it in tab
    // order; the subjects follow in the design's order.
    fake::FakePlatform machine;
    installCourse(machine);
    Launch launch(machine);
    ASSERT_FALSE(launch.start());
    fake::FakeWindow& window = launch.view();
    std::vector<std::pair<int, std::string>> order;
    for (const char* name : {"cmdEnglish", "cmdMaths", "cmdScience", "cmdHistory", "cmdGeog", "cmdCDDriveOK"})
        order.emplace_back(window.button(name).design.tabIndex, name);
    order.emplace_back(window.label("lblCDDrive").design.tabIndex, "lblCDDrive");
    order.emplace_back(window.driveList("DrvList").design.tabIndex, "DrvList");
    for (const char* name : {"TextCDDrive", "textCDDriveSpecified"})
        order.emplace_back(window.textBox(name).design.tabIndex, name);
    // Controls of equal index keep the order they were added in, labels before lists.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (const auto& [index, name] : order) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"lblCDDrive", "DrvList", "cmdEnglish", "cmdGeog", "cmdMaths",
                                               "cmdHistory", "cmdScience", "cmdCDDriveOK", "TextCDDrive",
                                               "textCDDriveSpecified"}));
}
