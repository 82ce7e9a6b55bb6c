// CD edition: discovery, detection, the insert-the-disc prompt and the drive picker.
#include <gtest/gtest.h>

#include <functional>

#include "support.h"

using namespace testing_support;

namespace {

struct CdMachine {
    fake::FakePlatform machine;
    Launch launch{machine};

    explicit CdMachine(std::vector<fake::FakeDrive> drives) {
        installCourse(machine);
        machine.addTextFile(kInstall + "CDVer", "");
        drives.insert(drives.begin(), fake::FakeDrive{'C', false, true, "SYSTEM"});
        machine.setDrives(std::move(drives));
    }
    void disc(char drive, std::initializer_list<const char*> markers) {
        for (const char* m : markers) machine.addTextFile(std::string(1, drive) + ":\\" + m, "");
    }
    // Start-up, then the timer chain runs to its end.
    std::optional<int> run() {
        if (auto code = launch.start()) return code;
        return machine.runUntilIdle();
    }
    const app::LaunchConfig& config() const { return launch.context.config; }
    bool pickerShown() const {
        return launch.view().driveList("DrvList").visible() && launch.view().label("lblCDDrive").visible() &&
               launch.view().button("cmdCDDriveOK").visible();
    }
    int menuLayouts() const {
        int n = 0;
        for (const auto& path : machine.pictureLoads) n += path == kInstall + "Graphics\\Tq\\DEng1.gif";
        return n / 2;
    }
    std::vector<std::string> markerProbes() const {
        std::vector<std::string> probes;
        for (const auto& p : machine.probes)
            if (p.find("CDVer") == std::string::npos) probes.push_back(p);
        return probes;
    }
};

const std::vector<std::string> kNoSubjects;
const std::vector<std::string> kLevel5 = {"cmdEnglish", "cmdMaths", "cmdScience"};

}  // namespace

TEST(CdLocation, DiscFoundRecordsTheDriveShowsTheMenuAndTheHandOffUsesTheDrive) {
    CdMachine cd({{'E', true}});
    cd.disc('E', {"L5T1.dor", "L5T2.dor"});
    EXPECT_FALSE(cd.run());
    EXPECT_EQ(cd.config().cdDrive, "E");
    EXPECT_EQ(cd.config().termSelected, "2");
    EXPECT_EQ(cd.config().contentDir, "E:\\");
    EXPECT_EQ(cd.launch.visibleSubjects(), kLevel5);
    EXPECT_EQ(cd.launch.view().caption(), "Tavimo Vizirod 5 Tutorelle 2006 (CD Version)");
    EXPECT_EQ(cd.launch.view().pointer, platform::MousePointer::Arrow);
    EXPECT_TRUE(cd.machine.messages.empty());
    auto& row = cd.launch.database->row;
    EXPECT_EQ(row["CDPath"], "E:\\");
    EXPECT_EQ(row["CDDrive"], "E");
    EXPECT_EQ(row["CDDriveSpecified"], "1");
    EXPECT_EQ(row["Practicetype"], "old") << "detection writes only its three columns";
    EXPECT_EQ(cd.launch.view().textBox("TextCDDrive").text(), "E");
    const std::string refresh = "Refresh " + kInstall + "Variables.dor ;pwd=" + kPassword + " Variables";
    EXPECT_EQ(cd.launch.database->log,
              (std::vector<std::string>{refresh, refresh, "Edit", "CDPath=E:\\", "CDDrive=E", "CDDriveSpecified=1", "Update"}));
    for (auto& timer : cd.launch.view().timers()) EXPECT_EQ(timer->ticks, 1) << "each start-up timer fires once";

    // Then Science: the record as the subject programs will read it.
    EXPECT_EQ(cd.machine.runToEnd([&] { cd.launch.button("cmdScience").click(); }), 0);
    EXPECT_EQ(row["CDPath"], "E:\\Science\\");
    EXPECT_EQ(row["TermSelected"], "2");
    EXPECT_EQ(row["Practicetype"], "Sc");
    EXPECT_EQ(row["CDDrive"], "E");
    EXPECT_EQ(cd.machine.programStarts, std::vector<std::string>{kInstall + "06IntroO.tvo"});
}

TEST(CdLocation, TheMenuIsDrawnBeforeTheDriveIsRecorded) {
    // The pupil sees the menu while the record is written; the write itself is as before.
    CdMachine cd({{'E', true}});
    cd.disc('E', {"L5T1.dor", "L5T2.dor"});
    auto& log = cd.launch.database->log;
    cd.machine.onRepaintNow = [&](fake::FakeWindow& window) {
        if (&window != cd.machine.launcherWindow()) return;
        std::string shown;
        for (const auto& name : cd.launch.visibleSubjects()) shown += " " + name;
        log.push_back("Drawn:" + shown);
    };
    EXPECT_FALSE(cd.run());
    const std::string refresh = "Refresh " + kInstall + "Variables.dor ;pwd=" + kPassword + " Variables";
    EXPECT_EQ(log, (std::vector<std::string>{refresh, "Drawn: cmdEnglish cmdMaths cmdScience", refresh, "Edit",
                                             "CDPath=E:\\", "CDDrive=E", "CDDriveSpecified=1", "Update"}));
}

TEST(CdLocation, DrivesThatDoNotQualifyLeadToThePicker) {
    struct Case {
        const char* what;
        std::vector<fake::FakeDrive> drives;
        std::vector<std::string> files;
        fake::FileAttributes attributes;
        std::vector<std::string> probes;
    };
    fake::FileAttributes hidden;
    hidden.hidden = true;
    for (const Case& c : {
             Case{"no CD-ROM drive", {{'D', false}}, {"D:\\L5T1.dor"}, {}, {}},
             Case{"marker in another case", {{'E', true}}, {"E:\\L5T1.DOR"}, {}, {"E:\\L5T1.dor"}},
             Case{"hidden marker", {{'E', true}}, {"E:\\L5T1.dor"}, hidden, {"E:\\L5T1.dor"}},
             Case{"only the term-2 marker", {{'E', true}}, {"E:\\L5T2.dor"}, {}, {"E:\\L5T1.dor"}},
             Case{"empty drive", {{'E', true, false}}, {}, {}, {"E:\\L5T1.dor"}},
         }) {
        CdMachine cd(c.drives);
        for (const auto& f : c.files) cd.machine.addFile(f, {}, c.attributes);
        EXPECT_FALSE(cd.run()) << c.what;
        EXPECT_TRUE(cd.pickerShown()) << c.what;
        EXPECT_EQ(cd.launch.visibleSubjects(), kNoSubjects) << c.what;
        EXPECT_EQ(cd.markerProbes(), c.probes) << c.what;
        EXPECT_TRUE(cd.machine.messages.empty()) << c.what;
        EXPECT_NE(cd.launch.view().button("cmdCDDriveOK").selPicture, nullptr) << c.what;
        EXPECT_EQ(cd.launch.view().pointer, platform::MousePointer::Arrow) << c.what;
        EXPECT_EQ(cd.launch.database->row["CDDriveSpecified"], "0") << c.what;
    }
}

TEST(CdLocation, FirstQualifyingDriveWinsAndEmptyDrivesArePassedOverQuietly) {
    CdMachine cd({{'D', true, false}, {'E', true}, {'F', true}});
    cd.disc('E', {"L5T1.dor"});
    cd.disc('F', {"L5T1.dor"});
    EXPECT_FALSE(cd.run());
    EXPECT_EQ(cd.config().cdDrive, "E");
    EXPECT_EQ(cd.config().termSelected, "1");
    for (const auto& p : cd.markerProbes()) EXPECT_NE(p[0], 'F') << "the second drive is never probed: " << p;
    EXPECT_TRUE(cd.machine.messages.empty());
}

TEST(CdLocation, SeveralMarkersGiveTheHighestTermAndOneMenuPerHit) {
    CdMachine cd({{'E', true}});
    cd.disc('E', {"L5T1.dor", "L5T3.dor"});
    EXPECT_FALSE(cd.run());
    EXPECT_EQ(cd.config().termSelected, "3");
    EXPECT_EQ(cd.menuLayouts(), 2);
    EXPECT_EQ(cd.launch.visibleSubjects(), kLevel5);
}

TEST(CdLocation, PromptUntilTheDiscIsInsertedWithoutNesting) {
    // A disc being swapped: discovery's probe still sees the term-1 marker, detection's probes a
    // moment later find nothing, until the user has put the right disc in and clicked OK.
    // Fifty thousand retries would overflow the stack if each one nested inside the last.
    for (int refusals : {1, 1000, 50000}) {
        CdMachine cd({{'E', true}});
        bool inserted = false;
        int markerProbes = 0;
        cd.machine.onProbe = [&](const std::string& path) {
            if (inserted || path != "E:\\L5T1.dor") return;
            if (++markerProbes % 2 == 1)
                cd.disc('E', {"L5T1.dor"});
            else
                cd.machine.removeFile("E:\\L5T1.dor");
        };
        cd.machine.onMessageBox = [&](const fake::MessageRecord& m) {
            EXPECT_EQ(m.icon, platform::MessageIcon::None);
            ASSERT_EQ(m.owner, cd.launch.view().handle()) << "over the launcher window, which it disables";
            if (static_cast<int>(cd.machine.messages.size()) == refusals) {
                inserted = true;
                cd.disc('E', {"L5T1.dor", "L5T2.dor"});
            }
        };
        EXPECT_FALSE(cd.run());
        ASSERT_EQ(static_cast<int>(cd.machine.messages.size()), refusals);
        EXPECT_EQ(cd.machine.messages[0].text,
                  "Tavimo cannot detect the CD Drive. Please make sure the CD is in the drive and click 'OK' to try again.");
        EXPECT_EQ(cd.machine.messages[0].caption, "Tavimo");
        EXPECT_EQ(cd.config().termSelected, "2");
        EXPECT_EQ(cd.launch.visibleSubjects(), kLevel5);
        EXPECT_FALSE(cd.pickerShown());
        EXPECT_EQ(cd.launch.database->row["CDDrive"], "E");
        EXPECT_EQ(cd.launch.database->commits, 1);
        EXPECT_EQ(cd.launch.view().pointer, platform::MousePointer::Arrow);
    }
}

// While discovery runs, the start-up timer that ran it wakes nobody, and the subject buttons, up
// once a marker was found, say they are unavailable and take no click, not even one an
// accessibility client sends while the probes hold the user back.
TEST(CdLocation, WhileDiscoveryRunsTheStartTimerIsOffAndNoClickStartsAHandOff) {
    CdMachine cd({{'E', true}});
    cd.disc('E', {"L5T1.dor", "L5T2.dor"});
    bool timerOff = false, unavailable = false;
    cd.machine.onProbe = [&](const std::string& path) {
        if (path != "E:\\L5T3.dor") return;
        cd.machine.schedule([&] {
            timerOff = !cd.launch.view().timers().at(1)->enabled();
            unavailable = !cd.launch.button("cmdScience").enabled();
            cd.launch.button("cmdScience").invoke();
        });
    };
    EXPECT_FALSE(cd.run());
    EXPECT_TRUE(timerOff) << "Timer1 still on";
    EXPECT_TRUE(unavailable);
    EXPECT_TRUE(cd.machine.programStarts.empty()) << "a hand-off inside detection";
    EXPECT_EQ(cd.launch.database->row["Practicetype"], "old");
    EXPECT_EQ(cd.launch.database->commits, 1) << "the drive's record alone";
    for (const std::string& name : kLevel5) EXPECT_TRUE(cd.launch.button(name).enabled()) << name;
    EXPECT_EQ(cd.launch.view().focused(), "cmdEnglish") << "the first subject takes the focus once it can";
    EXPECT_EQ(cd.machine.runToEnd([&] { cd.launch.button("cmdScience").click(); }), 0);
    EXPECT_EQ(cd.launch.database->row["Practicetype"], "Sc");
    EXPECT_EQ(cd.machine.programStarts.size(), 1u);
}

TEST(CdLocation, ARescanProbesInOrderAndRecordsTheDriveBeforeTheArrowComesBack) {
    // CD location on its own, with a window that logs what it is asked to do.
    struct LoggingHost final : cd::CdLocationHost {
        std::vector<std::string> calls;
        std::function<void()> onMessage;
        void layOutMenu() override { calls.push_back("menu"); }
        void showDrivePicker() override { calls.push_back("picker"); }
        void showMessage(const std::string& text, platform::MessageIcon) override {
            calls.push_back("message: " + text);
            if (onMessage) onMessage();
        }
        void recordDrive(const settings::ColumnValues& columns) override {
            std::string call = "record";
            for (const auto& [column, value] : columns) call += " " + column + "=" + value;
            calls.push_back(call);
        }
        void showArrowPointer() override { calls.push_back("arrow"); }
    };
    fake::FakePlatform machine;
    machine.setDrives({{'C', false}, {'E', true}});
    machine.addTextFile("E:\\L5T1.dor", "");
    // The disc is swapped while discovery looks at it: detection finds no marker.
    machine.onProbe = [&](const std::string& path) {
        if (machine.probes.size() == 2) machine.removeFile(path);
    };
    LoggingHost host;
    host.onMessage = [&] {  // the user puts the right disc in and clicks OK
        machine.addTextFile("E:\\L5T1.dor", "");
        machine.addTextFile("E:\\L5T3.dor", "");
    };
    app::LaunchConfig config;
    config.levelSelected = "5";
    cd::CdLocation location(machine, config, host);
    location.CheckCDDrive();

    EXPECT_EQ(host.calls, (std::vector<std::string>{std::string("message: ") + cd::kInsertDiscMessage, "menu", "menu",
                                                    "record CDPath=E:\\ CDDrive=E CDDriveSpecified=1", "arrow"}));
    const std::vector<std::string> pass = {"E:\\L5T1.dor", "E:\\L5T1.dor", "E:\\L5T2.dor", "E:\\L5T3.dor", "E:\\L5T4.dor"};
    std::vector<std::string> twice = pass;
    twice.insert(twice.end(), pass.begin(), pass.end());
    EXPECT_EQ(machine.probes, twice) << "discovery's term-1 probe, then detection's four, once per scan";
    EXPECT_EQ(config.termSelected, "3");
    EXPECT_EQ(location.probeResult(), "") << "the last probe, term 4, found nothing";
}

TEST(CdLocation, ADriveNotRecordedDuringDiscoveryIsQuietAndTheHandOffRecordsItWithTheSubject) {
    // The subject programs find the disc by CDPath and CDDrive together: the hand-off never commits
    // one without the other, whatever became of detection's own write.
    struct Case {
        const char* what;
        bool failRefresh;
        bool failUpdate;
        bool discUnreadableAfterTerm1;
        bool stillFailingAtHandOff;
    };
    for (const Case& c : {Case{"database cannot be opened", true, false, false, false},
                          Case{"commit fails", false, true, false, false},
                          Case{"disc unreadable after the term-1 marker", false, false, true, false},
                          Case{"commit still fails at the hand-off", false, true, false, true}}) {
        SCOPED_TRACE(c.what);
        CdMachine cd({{'E', true}});
        cd.disc('E', {"L5T1.dor"});
        if (c.discUnreadableAfterTerm1)
            cd.machine.onProbe = [&](const std::string& path) {
                if (path == "E:\\L5T2.dor") cd.machine.drive('E')->ready = false;
            };
        ASSERT_FALSE(cd.launch.start());
        cd.launch.database->failRefresh = c.failRefresh;
        cd.launch.database->failUpdate = c.failUpdate;
        EXPECT_FALSE(cd.machine.runUntilIdle());
        EXPECT_EQ(cd.launch.visibleSubjects(), kLevel5);
        EXPECT_FALSE(cd.pickerShown());
        EXPECT_EQ(cd.config().termSelected, "1");
        EXPECT_EQ(cd.launch.database->commits, 0);
        EXPECT_EQ(cd.launch.database->row["CDDrive"], "Q") << "the last run's drive is still recorded";
        EXPECT_TRUE(cd.machine.messages.empty());

        cd.launch.database->failRefresh = false;
        cd.launch.database->failUpdate = c.stillFailingAtHandOff;
        cd.launch.database->log.clear();
        auto& row = cd.launch.database->row;
        if (c.stillFailingAtHandOff) {
            // The box offers the write again; cancelled, the menu stays.
            EXPECT_EQ(cd.machine.runToEnd([&] { cd.launch.button("cmdScience").click(); }), std::nullopt);
            ASSERT_EQ(cd.machine.messages.size(), 1u);
            EXPECT_NE(cd.machine.messages[0].text.find("Variables.dor"), std::string::npos) << cd.machine.messages[0].text;
            EXPECT_TRUE(cd.machine.programStarts.empty()) << "no hand-off over a record naming another drive";
            EXPECT_EQ(row["CDDrive"], "Q");
            EXPECT_EQ(row["CDPath"], "old-path");
            continue;
        }
        EXPECT_EQ(cd.machine.runToEnd([&] { cd.launch.button("cmdScience").click(); }), 0);
        const std::vector<std::string> written(cd.launch.database->log.begin(), cd.launch.database->log.end() - 1);
        EXPECT_EQ(written, (std::vector<std::string>{"Edit", "CDPath=E:\\Science\\", "Practicetype=Sc", "TermSelected=1",
                                                     "LevelSelected=5", "HDPath=" + kInstall,
                                                     "WinSys=C:\\WINDOWS\\system32", "CDDrive=E", "CDDriveSpecified=1",
                                                     "Update"}))
            << "one commit";
        EXPECT_EQ(row["CDPath"], "E:\\Science\\");
        EXPECT_EQ(row["CDDrive"], "E");
        EXPECT_EQ(row["CDDriveSpecified"], "1");
        EXPECT_EQ(cd.machine.programStarts.size(), 1u);
        EXPECT_TRUE(cd.machine.messages.empty());
    }
}

TEST(CdLocation, DiscoveryThatEndsWithoutAMenuLeavesThePickerNeverABlankWindow) {
    // Quiet about the drive, but the pupil always has a way on.
    struct Case {
        const char* what;
        std::function<void(CdMachine&)> arrange;
        std::size_t messages;
    };
    const Case cases[] = {
        {"the drive stops answering between discovery's probe and detection's",
         [](CdMachine& cd) {
             cd.disc('E', {"L5T1.dor"});
             cd.machine.onProbe = [&cd, seen = 0](const std::string& path) mutable {
                 if (path == "E:\\L5T1.dor" && ++seen == 2) cd.machine.drive('E')->ready = false;
             };
         },
         0},
        {"OK on the insert-the-disc message with no disc in the drive",
         [](CdMachine& cd) {
             // The disc is taken out while discovery looks at it; the user then clicks OK without one.
             cd.machine.onProbe = [&cd, seen = 0](const std::string& path) mutable {
                 if (path != "E:\\L5T1.dor") return;
                 if (++seen == 1)
                     cd.disc('E', {"L5T1.dor"});
                 else
                     cd.machine.removeFile(path);
             };
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CdMachine cd({{'E', true}});
        c.arrange(cd);
        EXPECT_FALSE(cd.run());
        EXPECT_EQ(cd.machine.messages.size(), c.messages);
        EXPECT_EQ(cd.config().cdDrive, "E");
        EXPECT_EQ(cd.launch.visibleSubjects(), kNoSubjects);
        EXPECT_TRUE(cd.pickerShown());
        EXPECT_EQ(cd.launch.view().pointer, platform::MousePointer::Arrow);
        EXPECT_EQ(cd.launch.database->commits, 0);
    }
}

TEST(CdLocation, AMenuThatCannotBeLaidOutIsReportedNamingTheFileAndEnds) {
    // A subject picture missing from the installation is no matter of the drive, wherever the pass
    // started; the menu loads it even though level 5 never shows Geography.
    for (bool fromPicker : {false, true}) {
        SCOPED_TRACE(fromPicker ? "pass from the picker" : "pass from discovery");
        CdMachine cd({fromPicker ? fake::FakeDrive{'F', false, true, "LEVEL5"} : fake::FakeDrive{'E', true}});
        cd.disc(fromPicker ? 'F' : 'E', {"L5T1.dor"});
        cd.machine.removeFile(kInstall + "Graphics\\Tq\\DGeog2.gif");
        std::optional<int> code = cd.run();
        if (fromPicker) {
            ASSERT_FALSE(code);
            ASSERT_TRUE(cd.pickerShown());
            cd.launch.view().driveList("DrvList").current = "f: [LEVEL5]";
            code = cd.machine.runToEnd([&] { cd.launch.view().button("cmdCDDriveOK").click(); });
        }
        EXPECT_EQ(code, 1);
        ASSERT_EQ(cd.machine.messages.size(), 1u);
        EXPECT_NE(cd.machine.messages[0].text.find(platform::quoted(kInstall + "Graphics\\Tq\\DGeog2.gif")), std::string::npos)
            << cd.machine.messages[0].text;
        EXPECT_EQ(cd.machine.messages[0].text.find("drive"), std::string::npos) << "the drive is not to blame";
        EXPECT_EQ(cd.machine.messages[0].icon, platform::MessageIcon::Stop);
        EXPECT_EQ(cd.machine.messages[0].owner, cd.launch.view().handle()) << "over the window it ends";
        EXPECT_EQ(cd.launch.database->commits, 0);
        EXPECT_TRUE(cd.machine.programStarts.empty());
    }
}

TEST(CdLocation, DiscoveryAgainAfterADriveWasFoundShowsNothing) {
    CdMachine cd({{'E', true}});
    cd.disc('E', {"L5T1.dor"});
    EXPECT_FALSE(cd.run());
    cd.machine.setDrives({{'C', false}});
    cd.launch.window->CheckCDDrive();
    EXPECT_FALSE(cd.pickerShown());
    EXPECT_EQ(cd.config().cdDrive, "E");
}

TEST(CdLocation, ThePickerProbesTheChosenDrive) {
    CdMachine cd({{'F', false, true, "LEVEL5"}});
    cd.disc('F', {"L5T1.dor", "L5T4.dor"});
    EXPECT_FALSE(cd.run());
    ASSERT_TRUE(cd.pickerShown());
    std::string listed;
    for (const platform::DriveListEntry& d : cd.launch.view().driveList("DrvList").entries) listed += d.letter;
    EXPECT_EQ(listed, "CF") << "the list offers the machine's drives";
    cd.launch.view().driveList("DrvList").current = "f: [LEVEL5]";
    EXPECT_FALSE(cd.machine.runToEnd([&] { cd.launch.view().button("cmdCDDriveOK").click(); }));
    EXPECT_EQ(cd.config().cdDrive, "F");
    EXPECT_EQ(cd.config().termSelected, "4");
    EXPECT_EQ(cd.launch.database->row["CDDrive"], "F");
    EXPECT_EQ(cd.launch.database->row["CDPath"], "F:\\");
    EXPECT_EQ(cd.launch.view().textBox("TextCDDrive").text(), "F") << "refreshed from the record after the write";
    EXPECT_FALSE(cd.pickerShown());
}

TEST(CdLocation, AFailingPassFromThePickerIsReportedAndThePickerStays) {
    CdMachine cd({{'E', true, false}});
    EXPECT_FALSE(cd.run());
    ASSERT_TRUE(cd.pickerShown());
    cd.launch.view().driveList("DrvList").current = "e: [LEVEL5]";
    EXPECT_FALSE(cd.machine.runToEnd([&] { cd.launch.view().button("cmdCDDriveOK").click(); }))
        << "the process goes on";
    ASSERT_EQ(cd.machine.messages.size(), 1u);
    EXPECT_NE(cd.machine.messages[0].text.find("not ready"), std::string::npos) << cd.machine.messages[0].text;
    EXPECT_EQ(cd.machine.messages[0].owner, cd.launch.view().handle());
    EXPECT_TRUE(cd.pickerShown());
    EXPECT_EQ(cd.launch.view().pointer, platform::MousePointer::Arrow);
}

TEST(CdLocation, ADiscFoundFromThePickerButNotRecordedIsReportedOverTheMenu) {
    CdMachine cd({{'F', false, true, "LEVEL5"}});
    cd.disc('F', {"L5T1.dor", "L5T2.dor"});
    EXPECT_FALSE(cd.run());
    ASSERT_TRUE(cd.pickerShown());
    cd.launch.view().driveList("DrvList").current = "f: [LEVEL5]";
    cd.launch.database->failUpdate = true;
    EXPECT_FALSE(cd.machine.runToEnd([&] { cd.launch.view().button("cmdCDDriveOK").click(); }));
    ASSERT_EQ(cd.machine.messages.size(), 1u);
    const std::string& text = cd.machine.messages[0].text;
    EXPECT_EQ(text.rfind("The CD was found in drive F:, but it could not be recorded in the settings file " +
                             platform::quoted(kInstall + "Variables.dor") + ": ", 0), 0u) << text;
    EXPECT_NE(text.find("disk full"), std::string::npos) << text;
    // The screen says the same: the disc is there, so the menu is up and the picker gone.
    EXPECT_EQ(cd.launch.visibleSubjects(), kLevel5);
    EXPECT_FALSE(cd.pickerShown());
    EXPECT_EQ(cd.launch.view().pointer, platform::MousePointer::Arrow);
    EXPECT_EQ(cd.launch.database->row["CDDrive"], "Q");

    cd.launch.database->failUpdate = false;
    EXPECT_EQ(cd.machine.runToEnd([&] { cd.launch.button("cmdMaths").click(); }), 0);
    EXPECT_EQ(cd.launch.database->row["CDPath"], "F:\\Maths\\");
    EXPECT_EQ(cd.launch.database->row["CDDrive"], "F");
    EXPECT_EQ(cd.launch.database->row["CDDriveSpecified"], "1");
    EXPECT_EQ(cd.launch.database->row["TermSelected"], "2");
}

TEST(DriveList, FilledWhenThePickerComesUpWithTheLabelsThatComeAtOnceTheOthersLater) {
    // Asking a drive for its label can take long: a mapped drive whose server is gone, a disc
    // spinning up, a card reader. Removable and network drives are not asked; a CD-ROM drive without
    // a disc answers at once that it is not ready.
    auto slow = [](fake::FakeDrive drive, double seconds) {
        drive.labelSeconds = seconds;
        return drive;
    };
    const std::vector<fake::FakeDrive> drives = {
        slow({'A', platform::DriveType::Removable, true, "STICK"}, 5),
        {'D', platform::DriveType::CdRom, false, "NODISC"},
        slow({'E', platform::DriveType::CdRom, true, "LEVEL5"}, 10),
        slow({'F', platform::DriveType::CdRom, true, "QUICK"}, 0.2),
        slow({'N', platform::DriveType::Remote, true, "SHARE"}, 30),
        {'R', platform::DriveType::RamDisk, true, "RAM"},
    };
    auto text = [](const std::vector<platform::DriveListEntry>& entries) {
        std::vector<std::string> shown;
        for (const platform::DriveListEntry& e : entries) shown.push_back(std::string(1, e.letter) + ":" + e.label);
        return shown;
    };
    struct Case { const char* what; bool cdEdition; bool disc; };
    for (const Case& c : {Case{"Download edition", false, false}, Case{"CD edition, disc found", true, true},
                          Case{"CD edition, no disc: the picker", true, false}}) {
        SCOPED_TRACE(c.what);
        CdMachine cd(drives);
        if (!c.cdEdition) cd.machine.removeFile(kInstall + "CDVer");
        if (c.disc) cd.disc('E', {"L5T1.dor"});
        const double before = cd.machine.clock();
        ASSERT_FALSE(cd.launch.start());
        const double started = cd.machine.clock();
        EXPECT_FALSE(cd.machine.runUntilIdle());
        const bool picker = c.cdEdition && !c.disc;
        EXPECT_EQ(cd.pickerShown(), picker);
        const fake::FakeDriveList& list = cd.launch.view().driveList("DrvList");
        if (!picker) {
            EXPECT_LT(cd.machine.clock() - before, 1.0) << "start-up waited for a drive";
            EXPECT_EQ(list.fills, 0);
            EXPECT_TRUE(cd.machine.labelQueries.empty());
            continue;
        }
        EXPECT_EQ(list.fills, 1);
        EXPECT_LT(list.filledAt - started, 1.0) << "the picker waited for a drive that does not answer";
        EXPECT_EQ(cd.machine.labelQueries, (std::vector<char>{'C', 'D', 'E', 'F', 'R'}));
        EXPECT_EQ(text(list.given), (std::vector<std::string>{"C:SYSTEM", "A:", "D:", "E:", "F:QUICK", "N:", "R:RAM"}));
        EXPECT_EQ(text(list.entries), (std::vector<std::string>{"C:SYSTEM", "A:", "D:", "E:LEVEL5", "F:QUICK", "N:", "R:RAM"}))
            << "the slow disc's label filled in when it came";
        EXPECT_EQ(list.labelsFilledIn, 1);
    }
}

TEST(CdLocation, ASlowDriveKeepsTheWindowAnsweringWithTheHourglassAndTheUserHeldBack) {
    // The disc in F: takes 20 s to answer each probe. While it does, the window is repainted,
    // activated, fitted to a new screen; a second click on OK goes nowhere.
    CdMachine cd({{'E', true, false}, {'F', false, true, "SLOW"}});
    cd.disc('F', {"L5T1.dor", "L5T2.dor"});
    EXPECT_FALSE(cd.run());
    ASSERT_TRUE(cd.pickerShown());
    fake::FakeWindow& window = cd.launch.view();
    cd.machine.drive('F')->probeSeconds = 20;
    window.driveList("DrvList").current = "f: [SLOW]";
    std::vector<platform::MousePointer> pointers;
    bool activeAgain = false;
    cd.machine.onProbe = [&](const std::string& path) {
        if (path != "F:\\L5T1.dor") return;
        cd.machine.schedule([&] {
            pointers.push_back(window.pointer);
            window.button("cmdCDDriveOK").click();
            window.deactivate();
            window.activate();
            activeAgain = window.active();
            cd.machine.changeScreen(800, 600);
        });
    };
    const int pumpsBefore = cd.machine.pumpsHoldingInput;
    const double before = cd.machine.clock();
    EXPECT_FALSE(cd.machine.runToEnd([&] { window.button("cmdCDDriveOK").click(); }));

    EXPECT_GE(cd.machine.clock() - before, 80.0) << "four probes of 20 s, one after the other";
    EXPECT_GT(cd.machine.pumpsHoldingInput, pumpsBefore) << "the window answered meanwhile";
    EXPECT_EQ(pointers, std::vector<platform::MousePointer>{platform::MousePointer::Hourglass});
    EXPECT_TRUE(activeAgain);
    EXPECT_EQ(window.placement.width, 800) << "the new screen covered while the probe ran";
    EXPECT_EQ(cd.machine.droppedInput, 1);
    EXPECT_EQ(cd.markerProbes(), (std::vector<std::string>{"E:\\L5T1.dor", "F:\\L5T1.dor", "F:\\L5T2.dor",
                                                            "F:\\L5T3.dor", "F:\\L5T4.dor"}))
        << "one pass, in order, for one OK";
    EXPECT_EQ(cd.config().termSelected, "2");
    EXPECT_EQ(cd.launch.database->commits, 1);
    EXPECT_EQ(window.pointer, platform::MousePointer::Arrow);
}

TEST(DriveList, KeepsItsEntriesWhileThePickerStaysUp) {
    // Picking a drive without the disc: the message, a rescan that finds nothing, the picker again.
    CdMachine cd({{'F', false, true, "DATA"}});
    EXPECT_FALSE(cd.run());
    ASSERT_TRUE(cd.pickerShown());
    cd.launch.view().driveList("DrvList").current = "f: [DATA]";
    cd.machine.drive('F')->label = "RENAMED";
    EXPECT_FALSE(cd.machine.runToEnd([&] { cd.launch.view().button("cmdCDDriveOK").click(); }));
    ASSERT_EQ(cd.machine.messages.size(), 1u);
    EXPECT_EQ(cd.machine.messages[0].text, cd::kInsertDiscMessage);
    EXPECT_TRUE(cd.pickerShown());
    EXPECT_EQ(cd.launch.view().driveList("DrvList").fills, 1);
    EXPECT_EQ(cd.launch.view().driveList("DrvList").entries.back().label, "DATA");
}
