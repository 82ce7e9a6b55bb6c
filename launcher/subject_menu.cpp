// The subject menu: pictures and layout by level, and the subject buttons' clicks.
#include "launcher/launcher_window.h"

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

    const double level = levelValue(config_.levelSelected);
    if (level < 3) {
        subjects_[English]->setTop(700);
        subjects_[English]->setLeft(8360);
        subjects_[Maths]->setTop(4500);
        subjects_[Maths]->setLeft(8360);
        subjects_[Maths]->setVisible(true);
        subjects_[English]->setVisible(true);
    }
    if (level > 2) {
        if (level >= 7) {
            if (level == 7) subjects_[Maths]->setVisible(true);
            for (SubjectIndex i : {Science, English, History, Geog}) subjects_[i]->setVisible(true);
        } else {
            subjects_[Maths]->setTop(4650);
            subjects_[Maths]->setLeft(8880);
            for (SubjectIndex i : {Maths, Science, English}) subjects_[i]->setVisible(true);
        }
    }

    lblCDDrive_->setVisible(false);
    cmdCDDriveOK_->setVisible(false);
    DrvList_->setVisible(false);
    window_->setMousePointer(platform::MousePointer::Arrow);
}

void FrmTavSci32::SubjectClick(SubjectIndex clicked) {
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
