// The launcher window's controls as its control set arranges them on the fake machine: their
// places and z-order, the keyboard focus, and how the subject buttons look.
#include <gtest/gtest.h>

#include "support.h"

using namespace testing_support;
using Look = canvas::ControlSet::Look;

namespace {

// The CD edition on a machine whose only CD-ROM drive, E:, has no disc: the picker comes up.
struct PickerUp {
    fake::FakePlatform machine;
    Launch launch{machine};
    PickerUp() {
        installCourse(machine);
        machine.addTextFile(kInstall + "CDVer", "");
        machine.setDrives({{'C', false, true, "SYSTEM"}, {'E', true, false}});
    }
    std::optional<int> run() {
        if (auto code = launch.start()) return code;
        return machine.runUntilIdle();
    }
    fake::FakeWindow& window() { return launch.view(); }
};

const std::vector<std::string> kMadeAtStart = {"lblCDDrive",  "cmdEnglish", "cmdGeog",     "cmdMaths",
                                               "cmdHistory",  "cmdScience", "cmdCDDriveOK", "TextCDDrive",
                                               "textCDDriveSpecified"};

}  // namespace

TEST(WindowControls, TheMenuIsPlacedAndStackedInTabOrderOnceAsTheWindowShows) {
    fake::FakePlatform machine;
    installCourse(machine);
    Launch launch(machine);
    ASSERT_FALSE(launch.start());
    fake::FakeWindow& window = launch.view();
    // Tab moves in z-order. The drive list is not made until the picker needs it.
    EXPECT_EQ(window.zOrder(), kMadeAtStart);
    for (const std::string& name : kMadeAtStart) {
        // The menu moved buttons, and the window got its picture and size, while it was hidden.
        EXPECT_EQ(window.moves(name).placed, 1) << name << ": laid out once, for the final size";
        EXPECT_EQ(window.moves(name).placedAndStacked, 1) << name << ": placed and stacked in one move";
        EXPECT_EQ(window.moves(name).repainted, 0) << name << ": drawn whole with the window's first paint";
    }
}

TEST(WindowControls, ThePickersListMadeWhileTheWindowIsUpGoesRightAfterItsLabelAndHasTheFocus) {
    PickerUp cd;
    ASSERT_FALSE(cd.run());
    fake::FakeWindow& window = cd.window();
    ASSERT_TRUE(window.driveList("DrvList").visible());
    // Screen readers name a list by the label right before it in tab order.
    std::vector<std::string> order = kMadeAtStart;
    order.insert(order.begin() + 1, "DrvList");
    EXPECT_EQ(window.zOrder(), order);
    EXPECT_EQ(window.moves("DrvList").placed, 1);
    EXPECT_EQ(window.moves("DrvList").repainted, 1) << "placed at once on the window that is up";
    EXPECT_EQ(window.focused(), "DrvList") << "the picker's first control";
}

TEST(WindowControls, TheFirstSubjectHasTheFocusOnceTheMenuIsUp) {
    for (bool cdEdition : {false, true}) {
        fake::FakePlatform machine;
        installCourse(machine);
        if (cdEdition) {
            machine.addTextFile(kInstall + "CDVer", "");
            machine.setDrives({{'C', false, true, "SYSTEM"}, {'E', true}});
            machine.addTextFile("E:\\L5T1.dor", "");
        }
        Launch launch(machine);
        ASSERT_FALSE(launch.start());
        fake::FakeWindow& window = launch.view();
        EXPECT_TRUE(window.active()) << cdEdition;
        ASSERT_FALSE(machine.runUntilIdle());
        ASSERT_EQ(launch.visibleSubjects(), (std::vector<std::string>{"cmdEnglish", "cmdMaths", "cmdScience"}));
        EXPECT_EQ(window.focused(), "cmdEnglish") << "first in tab order of those up; CD edition: " << cdEdition;
    }
}

TEST(WindowControls, AMessageOverTheWindowLeavesTheFocusWhereItWasOrOnTheFirstControlUp) {
    {
        // The chosen drive cannot be read: reported, and the picker stays with the focus on OK.
        PickerUp cd;
        ASSERT_FALSE(cd.run());
        fake::FakeWindow& window = cd.window();
        window.focusOn("cmdCDDriveOK");
        bool activeDuringMessage = true;
        cd.machine.onMessageBox = [&](const fake::MessageRecord&) { activeDuringMessage = window.active(); };
        window.driveList("DrvList").current = "e:";
        ASSERT_FALSE(cd.machine.runToEnd([&] { window.button("cmdCDDriveOK").click(); }));
        ASSERT_EQ(cd.machine.messages.size(), 1u);
        EXPECT_FALSE(activeDuringMessage) << "the message box has the activation";
        EXPECT_TRUE(window.active());
        EXPECT_EQ(window.focused(), "cmdCDDriveOK");
    }
    {
        // The disc is found but not recorded: the picker, OK with the focus, gives way to the menu
        // before the message, and the focus goes to the first subject.
        PickerUp cd;
        ASSERT_FALSE(cd.run());
        fake::FakeWindow& window = cd.window();
        window.focusOn("cmdCDDriveOK");
        cd.machine.drive('E')->ready = true;
        cd.machine.addTextFile("E:\\L5T1.dor", "");
        cd.launch.database->failUpdate = true;
        window.driveList("DrvList").current = "e:";
        ASSERT_FALSE(cd.machine.runToEnd([&] { window.button("cmdCDDriveOK").click(); }));
        ASSERT_EQ(cd.machine.messages.size(), 1u);
        ASSERT_FALSE(window.button("cmdCDDriveOK").visible());
        ASSERT_FALSE(cd.machine.runUntilIdle());
        EXPECT_EQ(window.focused(), "cmdEnglish");
    }
}

TEST(WindowControls, AWindowActivatedWhileMinimisedGivesNoButtonTheFocusUntilItComesBack) {
    // With the focus on a subject, Enter would start a hand-off that no one sees.
    {
        fake::FakePlatform machine;
        installCourse(machine);
        Launch launch(machine);
        ASSERT_FALSE(launch.start());
        ASSERT_FALSE(machine.runUntilIdle());
        fake::FakeWindow& window = launch.view();
        window.focusOn("cmdMaths");
        window.minimise();
        window.activate(true);
        ASSERT_FALSE(machine.runUntilIdle());
        EXPECT_TRUE(window.active());
        EXPECT_EQ(window.focused(), "");
        window.restore();
        ASSERT_FALSE(machine.runUntilIdle());
        EXPECT_EQ(window.focused(), "cmdMaths") << "back where it was";
    }
    {
        // CD edition: minimised while the disc is looked for; the menu comes up meanwhile.
        fake::FakePlatform machine;
        installCourse(machine);
        machine.addTextFile(kInstall + "CDVer", "");
        machine.setDrives({{'C', false, true, "SYSTEM"}, {'E', true}});
        machine.addTextFile("E:\\L5T1.dor", "");
        Launch launch(machine);
        ASSERT_FALSE(launch.start());
        fake::FakeWindow& window = launch.view();
        window.minimise();
        window.activate(true);
        ASSERT_FALSE(machine.runUntilIdle());
        ASSERT_EQ(launch.visibleSubjects().size(), 3u);
        EXPECT_EQ(window.focused(), "");
        window.restore();
        ASSERT_FALSE(machine.runUntilIdle());
        EXPECT_EQ(window.focused(), "cmdEnglish") << "the first subject, once the window is back";
    }
}

TEST(WindowControls, SubjectsShowTheirNormalPictureAndTheSelectedOneUnderThePointerOrHeld) {
    fake::FakePlatform machine;
    installCourse(machine);
    Launch launch(machine);
    ASSERT_FALSE(launch.start());
    for (const std::string& name : launch.visibleSubjects()) EXPECT_EQ(launch.button(name).look(), Look::Picture) << name;
    fake::FakeButton& science = launch.button("cmdScience");
    science.hover(true);
    EXPECT_EQ(science.look(), Look::SelectedPicture);
    science.hover(false);
    science.hold(true);
    EXPECT_EQ(science.look(), Look::SelectedPicture);
    science.hold(false);
    EXPECT_EQ(science.look(), Look::Picture);
}
