// The subject menu: pictures and layout by level, and the subject buttons' clicks.
#include "launcher/launcher_window.h"
#include "launcher/menu_layout.h"

namespace launcher {

void FrmTavSci32::SelectSubject() {
    platform::Platform& machine = context_.platform;
    for (int i = 0; i < SubjectCount; ++i) {
        const Subject& s = kSubjects[i];
        // Each assignment loads its file afresh, as the buttons may hold their pictures apart.
        subjects_[i]->setAltPicture(machine.loadPicture(config_.installDir + std::string(s.normalPicture)));
        subjects_[i]->setPicture(machine.loadPicture(config_.installDir + std::string(s.normalPicture)));
        subjects_[i]->setSelPicture(machine.loadPicture(config_.installDir + std::string(s.selectedPicture)));
    }

    for (const MenuStep& step : menuLayout(levelValue(config_.levelSelected))) {
        platform::PictureButton& button = *subjects_[step.button];
        if (step.show) {
            button.setVisible(true);
        } else {
            button.setTop(step.top);
            button.setLeft(step.left);
        }
    }

    lblCDDrive_->setVisible(false);
    cmdCDDriveOK_->setVisible(false);
    DrvList_->setVisible(false);
    window_->setMousePointer(platform::MousePointer::Arrow);
}

void FrmTavSci32::SubjectClick(SubjectIndex clicked) {
    // One hand-off per click: a click that reaches the button while the window waits (sent by an
    // accessibility client, which nothing holds back) is not taken.
    if (busy_ > 0) return;
    window_->setMousePointer(platform::MousePointer::Hourglass);
    config_.subject = std::string(kSubjects[clicked].subject);
    config_.practiceType = std::string(kSubjects[clicked].practiceType);

    // The other four, in the order each button clears them.
    static constexpr SubjectIndex kCleared[SubjectCount][4] = {
        {Maths, Science, Geog, History},    // English
        {English, Science, Geog, History},  // Maths
        {Maths, English, Geog, History},    // Science
        {Maths, Science, Geog, English},    // History
        {Maths, Science, English, History}, // Geog
    };
    for (SubjectIndex other : kCleared[clicked]) subjects_[other]->setSelected(false);

    shell_.PlayClickSound();
    UpdateVariables();
}

}  // namespace launcher
