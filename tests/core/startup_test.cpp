// Start-up: launch settings, edition, splash and its failure path, the shell procedures.
#include <gtest/gtest.h>

#include "app/error_report.h"
#include "app/install_folder.h"
#include "app/mod_all_projects.h"
#include "app/splash_window.h"
#include "startup/main.h"
#include "startup/one_launcher.h"
#include "canvas/picture_decode.h"
#include "support.h"

using namespace testing_support;

// Decoding is checked in two steps: `tinyGif` must yield a 2-pixel-wide picture whose pixel (0,0)
// has alpha 0 (element 3) and whose pixel (1,0) has element 0 and alpha both at 255. Undecodable
// bytes must throw a `platform::Error`.
TEST(Picture, DecodesGifTransparencyAndRejectsGarbage) {
    auto picture = canvas::decodePicture(tinyGif(), "x.gif");
    ASSERT_EQ(picture->width, 2);
    EXPECT_EQ(picture->at(0, 0)[3], 0) << "the transparent palette entry gives alpha 0";
    EXPECT_EQ(picture->at(1, 0)[0], 255);
    EXPECT_EQ(picture->at(1, 0)[3], 255);
    // If `decodePicture` returns instead of throwing, `FAIL` ends the test. An exception of any
    // type other than `platform::Error` escapes the catch and also fails it.
    try {
        canvas::decodePicture({'n', 'o', 'p', 'e'}, "C:\\x\\ELogo.jpg");
        FAIL() << "garbage decoded";
    } catch (const platform::Error& e) {
        // The error text must carry the file name wrapped in double quotes, so the whole quoted
        // path is searched for, not just the bare path.
        EXPECT_NE(std::string(e.what()).find("\"C:\\x\\ELogo.jpg\""), std::string::npos) << e.what();
    }
}

// The install folder takes the drive letter of the system directory. With an empty system
// directory the derived folder has no drive at all and starts at the root backslash.
TEST(LaunchSettings, InstallFolderFollowsTheSystemDrive) {
    struct Case { const char* systemDir; const char* installDir; };
    for (const Case& c : {Case{"C:\\WINDOWS\\system32", "C:\\Program Files\\Tavimo06\\"},
                          Case{"D:\\WINDOWS\\system32", "D:\\Program Files\\Tavimo06\\"},
                          Case{"", "\\Program Files\\Tavimo06\\"}}) {
        fake::FakePlatform machine;
        machine.setSystemDirectory(c.systemDir);
        machine.setDrives({{'C', false}, {'D', false}});
        // `installCourse` is given a full path with a drive. So for the driveless case the course
        // goes onto C:, while the logo on the next line is placed at exactly the driveless path
        // the settings are expected to derive.
        installCourse(machine, c.installDir[0] == '\\' ? std::string("C:") + c.installDir : c.installDir);
        machine.addFile(c.installDir + std::string("ELogo.jpg"), tinyGif());
        Launch launch(machine);
        // The settings are checked only after the first splash is constructed, so the derivation
        // under test has run by the end of that constructor.
        app::FrmFirstSplash splash(launch.context);
        const app::LaunchConfig& config = launch.context.config;
        EXPECT_EQ(config.installDir, c.installDir) << c.systemDir;
        EXPECT_EQ(config.launchDir, config.installDir);
        EXPECT_EQ(config.systemDir, c.systemDir);
        // "5" is `Launch`'s default level and "06" the product code that `Launch` passes in the
        // build constants.
        EXPECT_EQ(config.levelSelected, "5");
        EXPECT_EQ(config.productCode, "06");
        // Pointers to the fields let one loop check every setting that start-up must leave empty,
        // without copying the strings.
        for (const std::string* unset : {&config.termSelected, &config.cdDrive, &config.contentDir, &config.subject,
                                         &config.practiceType, &config.dbPassword, &config.taskbarState})
            EXPECT_EQ(*unset, "");
    }
}

// A marker named "cdver" selects the CD edition only when it is an ordinary file. A read-only file
// still counts, but a folder, a hidden file or a system file counts as no marker, and none of the
// cases shows a message.
TEST(LaunchSettings, EditionMarkerMustBeANormalFile) {
    struct Case { const char* what; fake::FileAttributes attributes; bool present; const char* edition; const char* label; };
    fake::FileAttributes folder, hidden, system, readOnly;
    folder.directory = true;
    hidden.hidden = true;
    system.system = true;
    readOnly.readOnly = true;
    for (const Case& c : {Case{"no marker", {}, false, "True", "Download Version"},
                          Case{"empty normal file", {}, true, "False", "CD Version"},
                          Case{"read-only file", readOnly, true, "False", "CD Version"},
                          Case{"folder", folder, true, "True", "Download Version"},
                          Case{"hidden file", hidden, true, "True", "Download Version"},
                          Case{"system file", system, true, "True", "Download Version"}}) {
        fake::FakePlatform machine;
        installCourse(machine);
        // The marker is always empty; only its attributes change from case to case, and "empty
        // normal file" passes default attributes.
        if (c.present) machine.addFile(kInstall + "cdver", {}, c.attributes);
        Launch launch(machine);
        app::FrmFirstSplash splash(launch.context);
        EXPECT_EQ(launch.context.config.downloadEdition, c.edition) << c.what;
        EXPECT_EQ(launch.context.config.editionLabel, c.label) << c.what;
        EXPECT_EQ(launch.context.config.editionMarker, c.present && c.edition == std::string("False") ? "cdver" : "")
            << c.what << ": the marker lookup returns the name as stored";
        EXPECT_TRUE(machine.messages.empty()) << c.what;
    }
}

// The launcher's own folder is compared with the derived install folder. When the course files sit
// beside the launcher but not in the install folder, start-up must stop with exit code 1 and a
// message naming both folders.
TEST(LaunchSettings, ACourseBesideTheLauncherButNotInTheInstallFolderIsNamedAsSuch) {
    // A 32-bit installer that takes the system's folder for programs puts the course in
    // "Program Files (x86)" on a 64-bit Windows.
    const std::string x86 = "C:\\Program Files (x86)\\Tavimo06\\";
    struct Case { const char* what; bool inInstallFolder; bool besideLauncher; std::string programFolder; };
    for (const Case& c : {Case{"in Program Files (x86) only", false, true, x86},
                          Case{"in Program Files (x86), named in other letter case", false, true, "c:\\PROGRAM FILES (X86)\\tavimo06\\"},
                          Case{"the launcher copied alone to the desktop", false, false, "C:\\Users\\Pupil\\Desktop\\"},
                          Case{"in both folders", true, true, x86}}) {
        // The trace names the case on every failing check in this iteration, including the
        // `ASSERT`s that end it.
        SCOPED_TRACE(c.what);
        fake::FakePlatform machine;
        // Where the course is installed decides the case: in the install folder, beside the
        // launcher in the x86 folder, in both, or nowhere.
        if (c.inInstallFolder) installCourse(machine, kInstall);
        if (c.besideLauncher) installCourse(machine, x86);
        machine.setProgramFolder(c.programFolder);
        Launch launch(machine);
        // `runGuarded` with a null owner wraps start-up, and `runToEnd` yields the exit code if
        // the process ended, or `nullopt` if it carried on.
        const std::optional<int> exit =
            machine.runToEnd([&] { app::runGuarded(machine, nullptr, [&] { launch.start(); }); });
        // With the course in the install folder, a launcher sitting elsewhere changes nothing:
        // start-up carries on with no message.
        if (c.inInstallFolder) {
            EXPECT_EQ(exit, std::nullopt);
            EXPECT_TRUE(machine.messages.empty());
            continue;
        }
        EXPECT_EQ(exit, 1);
        ASSERT_FALSE(machine.messages.empty());
        // The expected text comes from the same function the launcher uses. The checks below then
        // ensure both folders appear in it inside double quotes. The upper-case case passes only
        // if the folder comparison ignores letter case.
        const std::string misplaced = app::misplacedCourseMessage(c.programFolder, kInstall);
        if (c.besideLauncher) {
            ASSERT_EQ(machine.messages.size(), 1u) << "said at once, before the logo is missed";
            EXPECT_EQ(machine.messages[0].text, misplaced);
            EXPECT_NE(misplaced.find("\"" + c.programFolder + "\""), std::string::npos) << misplaced;
            EXPECT_NE(misplaced.find("\"" + kInstall + "\""), std::string::npos) << misplaced;
            EXPECT_EQ(machine.messages[0].icon, platform::MessageIcon::Stop);
            EXPECT_EQ(machine.messages[0].owner, 0u);
            // Stopping here happens before the launcher window is ever created.
            EXPECT_EQ(machine.launcherWindow(), nullptr);
        } else {
            // With no course beside the launcher, nothing points at the misplaced install. The
            // usual splash failure message comes first and a picture-load error comes last.
            EXPECT_EQ(machine.messages[0].text, app::kSplashFailureMessage) << "the usual road: nothing says where a course is";
            EXPECT_NE(machine.messages.back().text.find("Cannot load picture"), std::string::npos) << machine.messages.back().text;
        }
    }
}

// The splash must be up alone on the first event pump, and beside the shown launcher on the
// second. It keeps the hourglass pointer and its logo throughout, and is gone once start-up
// returns.
TEST(Splash, GoodLogoShowsWithHourglassAndClosesAfterTheLauncherIsShown) {
    fake::FakePlatform machine;
    installCourse(machine);
    Launch launch(machine);
    // Main pumps events twice: once with only the splash up, once with the launcher shown behind it.
    std::vector<std::vector<std::string>> seen;
    std::vector<platform::MousePointer> splashPointers;
    std::vector<bool> splashPictures;
    // Each call adds one entry listing the shown windows, and records the pointer and picture
    // state of every shown window that is not the launcher.
    auto look = [&] {
        seen.emplace_back();
        for (fake::FakeWindow* w : machine.windows()) {
            if (!w->shown) continue;
            const bool launcher = w == machine.launcherWindow();
            seen.back().push_back(launcher ? "launcher" : "splash");
            if (!launcher) {
                splashPointers.push_back(w->pointer);
                splashPictures.push_back(w->picture != nullptr);
            }
        }
    };
    // The first scheduled callback looks and then schedules the second look, so the two snapshots
    // fall on two successive pumps of `Main`.
    machine.schedule([&] {
        look();
        machine.schedule(look);
    });
    // `start` returns `nullopt` when the process did not end during start-up.
    ASSERT_FALSE(launch.start());
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"splash"}, {"splash", "launcher"}}));
    EXPECT_EQ(splashPointers, (std::vector<platform::MousePointer>(2, platform::MousePointer::Hourglass)));
    EXPECT_EQ(splashPictures, (std::vector<bool>{true, true})) << "the logo is on the splash while it is up";
    // The logo must be the first picture loaded, taken from the install folder.
    EXPECT_EQ(machine.pictureLoads.front(), kInstall + "ELogo.jpg");
    EXPECT_TRUE(machine.messages.empty());
    ASSERT_EQ(machine.windows().size(), 1u) << "only the launcher window is left";
    EXPECT_TRUE(launch.view().shown);
}

// Preparing the click sound is deferred until a button is approached. Approaching means the
// pointer entering a button or the keyboard focus moving to one; idle menus in both editions
// prepare nothing.
TEST(StartUp, TheClickSoundIsReadiedOnTheWayToAClickNotAtStart) {
    for (bool cd : {false, true}) {
        SCOPED_TRACE(cd ? "CD edition" : "Download edition");
        fake::FakePlatform machine;
        installCourse(machine);
        // The CD edition needs a marker, a CD-ROM drive E: and a level-and-term file on it, so the
        // disc is found and the menu comes up.
        if (cd) {
            machine.addTextFile(kInstall + "CDVer", "");
            machine.setDrives({{'C', false}, {'E', true}});
            machine.addTextFile("E:\\L5T1.dor", "");
        }
        Launch launch(machine);
        ASSERT_FALSE(launch.start());
        ASSERT_FALSE(machine.runUntilIdle());
        ASSERT_EQ(launch.visibleSubjects().size(), 3u);
        EXPECT_EQ(machine.soundPreparations, 0) << "a menu nobody clicks loads no audio stack";
        // The pointer comes over a button, the keyboard moves to another: each may end in a click.
        launch.button("cmdMaths").hover(true);
        EXPECT_EQ(machine.soundPreparations, 1);
        // A second `hover(true)` without leaving first must not count as another approach.
        launch.button("cmdMaths").hover(true);
        EXPECT_EQ(machine.soundPreparations, 1) << "resting on the button is no new approach";
        launch.view().focusOn("cmdScience");
        EXPECT_EQ(machine.soundPreparations, 2);
        // Clicking Science ends the launcher with exit code 0, having played exactly one sound.
        EXPECT_EQ(machine.runToEnd([&] { launch.button("cmdScience").click(); }), 0);
        EXPECT_EQ(machine.sounds.size(), 1u);
    }
}

// Each of these failures shows the splash failure message exactly once, with a Stop icon and no
// owner. Settings derived before the failure are kept, and the launcher window still comes up.
TEST(Splash, FailurePathShowsTheMessageOnceAndStartUpCarriesOn) {
    struct Case { const char* what; bool corrupt; bool missing; bool driveNotReady; };
    for (const Case& c : {Case{"missing logo", false, true, false}, Case{"corrupt logo", true, false, false},
                          Case{"install drive not ready", false, false, true}}) {
        fake::FakePlatform machine;
        installCourse(machine);
        if (c.missing) machine.removeFile(kInstall + "ELogo.jpg");
        if (c.corrupt) machine.addTextFile(kInstall + "ELogo.jpg", "this is no picture");
        // The CD marker is added but drive C: is made not ready, so the marker cannot be read. The
        // edition label stays empty, which leaves empty parentheses in the caption.
        if (c.driveNotReady) {
            machine.addTextFile(kInstall + "CDVer", "");
            machine.drive('C')->ready = false;
        }
        Launch launch(machine);
        ASSERT_FALSE(launch.start()) << c.what;
        ASSERT_EQ(machine.messages.size(), 1u) << c.what;
        EXPECT_EQ(machine.messages[0].text, app::kSplashFailureMessage);
        EXPECT_EQ(machine.messages[0].icon, platform::MessageIcon::Stop);
        EXPECT_EQ(machine.messages[0].owner, 0u) << c.what << ": no window is up yet; the box holds them all";
        const app::LaunchConfig& config = launch.context.config;
        // The fake machine's default system directory is the expected value here.
        EXPECT_EQ(config.systemDir, "C:\\Winnt\\System32") << c.what;
        EXPECT_EQ(config.installDir, kInstall) << c.what << ": what was derived before the error stands";
        EXPECT_EQ(config.downloadEdition, "True") << c.what;
        EXPECT_TRUE(launch.view().shown) << c.what << ": the launcher window still comes up";
        if (c.driveNotReady) {
            EXPECT_EQ(config.editionLabel, "");
            EXPECT_EQ(launch.view().caption(), "Tavimo Vizirod 5 Tutorelle 2006 ()");
        }
    }
}

// The click sound and the password are read from the context when called, not when the shell
// procedures are built. Changing `installDir` after `Launch` is constructed still moves the sound
// path.
TEST(ShellProcedures, ClickSoundAndPasswordFollowTheInstallFolderAndTheBuild) {
    fake::FakePlatform machine;
    Launch launch(machine);
    launch.context.config.installDir = "D:\\Elsewhere\\";
    machine.addTextFile("D:\\Elsewhere\\Sound\\Sclick.wav", "RIFF");
    app::MODAllProjects shell(launch.context);
    shell.PlayClickSound();
    EXPECT_EQ(machine.sounds, std::vector<std::string>{"D:\\Elsewhere\\Sound\\Sclick.wav"});
    // `UseSettingsPassword` copies the build constants' password, which `Launch` sets to
    // `kPassword`, into `dbPassword`.
    shell.UseSettingsPassword();
    EXPECT_EQ(launch.context.config.dbPassword, kPassword) << "the build's password, whatever it was built with";
}

// Only the shape of the default build password is checked: six characters, each a lower-case
// letter or a digit.
TEST(ShellProcedures, TheBuildPasswordIsSixLowerCaseLettersOrDigits) {
    const std::string password = app::defaultBuildConstants().settingsPassword;
    ASSERT_EQ(password.size(), 6u);
    for (char c : password) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << password;
}

// A second start while a launcher runs must bring the running one forward and restore it from
// minimised. It must then end with 0 without a splash, a window, a picture load, an event pump or
// a settings access. The first launcher must be unaffected, and once it ends a new start runs
// normally.
TEST(OneLauncher, ASecondStartBringsTheRunningOneForwardAndEndsTouchingNothing) {
    // Both editions; in the CD edition the second start comes while the first asks for the disc.
    for (bool cdEdition : {false, true}) {
        SCOPED_TRACE(cdEdition ? "CD edition" : "Download edition");
        fake::FakePlatform machine;
        installCourse(machine);
        if (cdEdition) {
            machine.addTextFile(kInstall + "CDVer", "");
            machine.setDrives({{'C', false}, {'E', true}});
        }
        Launch first(machine);
        ASSERT_FALSE(first.start());
        first.view().setWindowState(platform::WindowState::Minimized);  // the pupil put it away

        Launch second(machine);
        int secondExit = -1;
        std::vector<fake::FakeWindow*> windowsDuring;
        std::vector<std::string> loadsDuring;
        // The picture loads and windows are captured around `startup::run` alone. An unchanged
        // pump count shows the second start ran none of the first launcher's queued events.
        auto startSecond = [&] {
            const std::size_t loads = machine.pictureLoads.size();
            const int pumps = machine.pumps;
            secondExit = startup::run(second.context);
            // The cast gives the iterator offset the signed type that iterator arithmetic uses.
            loadsDuring.assign(machine.pictureLoads.begin() + static_cast<std::ptrdiff_t>(loads), machine.pictureLoads.end());
            windowsDuring = machine.windows();
            EXPECT_EQ(machine.pumps, pumps) << "the second start ran no event of the first";
        };
        if (cdEdition) {
            // The disc is not in yet: the insert-the-disc message is up when the pupil clicks again,
            // then the disc goes in.
            machine.addTextFile("E:\\L5T1.dor", "");
            // The disc file is removed on its second probe, so the first launcher's disc detection
            // misses it and shows its insert-the-disc message. The mutable counter lives in the
            // lambda.
            machine.onProbe = [&, seen = 0](const std::string& path) mutable {
                if (path == "E:\\L5T1.dor" && ++seen == 2) machine.removeFile(path);  // detection misses it
            };
            // The second start runs inside the first's message box, and the guard lets it run only
            // once. The disc goes back afterwards, so the first launcher finds it once the box
            // closes.
            machine.onMessageBox = [&](const fake::MessageRecord&) {
                if (secondExit != -1) return;
                startSecond();
                machine.addTextFile("E:\\L5T1.dor", "");
            };
            ASSERT_FALSE(machine.runUntilIdle());
            ASSERT_EQ(machine.messages.size(), 1u) << "only the first launcher's insert-the-disc message";
        } else {
            startSecond();
        }
        EXPECT_EQ(secondExit, 0);
        EXPECT_EQ(second.window, nullptr);
        EXPECT_EQ(windowsDuring, std::vector<fake::FakeWindow*>{&first.view()}) << "no splash, no second window";
        // Google Test streams the failure message only when the check fails, so `front()` is
        // called only when `loadsDuring` is not empty.
        EXPECT_TRUE(loadsDuring.empty()) << "the second start loaded " << loadsDuring.front();
        EXPECT_TRUE(second.database->log.empty()) << "the second start never opened the settings record";
        EXPECT_EQ(first.view().broughtToFront, 1);
        EXPECT_EQ(first.view().state, platform::WindowState::Normal);

        // The first launcher carries on as if nothing had happened, and its end frees the session.
        EXPECT_EQ(machine.runToEnd([&] { first.button("cmdMaths").click(); }), 0);
        EXPECT_EQ(machine.programStarts.size(), 1u);
        EXPECT_EQ(first.database->row["Practicetype"], "Ma");
        Launch third(machine);
        ASSERT_FALSE(third.start());
        EXPECT_NE(third.window, nullptr) << "a start after the first has ended runs as usual";
        // The instance name is derived from the build constants, and level "7" changes them. So
        // this launcher starts even though the third is running.
        Launch otherLevel(machine, "7");
        ASSERT_FALSE(otherLevel.start());
        EXPECT_NE(otherLevel.window, nullptr) << "another level's launcher is another program";
    }
}

// A second start that finds the instance claimed keeps waiting for the first launcher's window or
// start-up message, and brings it forward. If nothing appears within the wait, it tells the pupil
// instead of ending silently.
TEST(OneLauncher, ASecondStartWaitsForAFirstStillLoadingAndNeverEndsUnseen) {
    {
        // The first launcher's window comes up three seconds later (a slow disk).
        fake::FakePlatform machine;
        installCourse(machine);
        Launch second(machine);
        // Inserting the claim directly simulates a first launcher that has claimed the instance
        // but shown nothing yet.
        machine.instanceClaims.insert(startup::launcherInstanceName(second.context.constants));
        std::unique_ptr<platform::Window> firstWindow;
        const double start = machine.clock();
        std::function<void()> comeUp = [&] {
            // The callback reschedules itself on every pump until three seconds of the fake clock
            // have passed, and only then creates the application window.
            if (machine.clock() - start < 3) return machine.schedule(comeUp);
            firstWindow = machine.createWindow({.applicationWindow = true, .endsEventLoop = true});
            firstWindow->setCaption("Tavimo Vizirod 5 Tutorelle 2006 (Download Version)");
        };
        machine.schedule(comeUp);
        EXPECT_EQ(startup::run(second.context), 0);
        ASSERT_NE(firstWindow, nullptr);
        EXPECT_EQ(static_cast<fake::FakeWindow&>(*firstWindow).broughtToFront, 1);
        EXPECT_GE(machine.clock() - start, 3.0);
        // The bounds require the window to be brought forward within half a second of appearing.
        EXPECT_LT(machine.clock() - start, 3.5) << "brought forward as soon as it came up";
        EXPECT_TRUE(machine.messages.empty());
        EXPECT_EQ(second.window, nullptr);
    }
    {
        // The first one shows its start-up message before its window: that is brought forward.
        fake::FakePlatform machine;
        installCourse(machine);
        machine.removeFile(kInstall + "ELogo.jpg");
        Launch first(machine);
        Launch second(machine);
        int secondExit = -1;
        std::size_t windowsDuringSecond = 0;
        machine.onMessageBox = [&](const fake::MessageRecord& box) {
            // Only the splash failure message triggers the second start, and only once, so the
            // first launcher's message is the window found and brought forward.
            if (box.text != app::kSplashFailureMessage || secondExit != -1) return;
            const std::size_t before = machine.windows().size();
            secondExit = startup::run(second.context);
            windowsDuringSecond = machine.windows().size() - before;
        };
        ASSERT_FALSE(first.start());
        EXPECT_EQ(secondExit, 0);
        EXPECT_EQ(machine.boxesBroughtToFront, 1);
        EXPECT_EQ(machine.messages.size(), 1u) << "the first launcher's message alone";
        EXPECT_EQ(windowsDuringSecond, 0u);
        EXPECT_NE(first.window, nullptr) << "the first goes on once its message is closed";
    }
    {
        // Nothing comes up: the pupil is told, rather than seeing nothing happen.
        fake::FakePlatform machine;
        installCourse(machine);
        Launch second(machine);
        machine.instanceClaims.insert(startup::launcherInstanceName(second.context.constants));
        const double start = machine.clock();
        EXPECT_EQ(startup::run(second.context), 0);
        // Ten seconds of the fake clock must pass before the second start gives up. It then shows
        // the already-starting message with no owner and creates no window.
        EXPECT_GE(machine.clock() - start, 10.0);
        ASSERT_EQ(machine.messages.size(), 1u);
        EXPECT_EQ(machine.messages[0].text, startup::kAlreadyStartingMessage);
        EXPECT_EQ(machine.messages[0].owner, 0u);
        EXPECT_EQ(second.window, nullptr);
        EXPECT_TRUE(machine.windows().empty());
    }
}
