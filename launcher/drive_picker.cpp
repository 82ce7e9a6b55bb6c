// The window's side of CD location: the drive picker and its OK button, messages, the record.
#include <exception>
#include <optional>
#include <vector>

#include "app/app_title.h"
#include "launcher/launcher_window.h"
#include "settings/settings_record.h"

namespace launcher {

namespace {

// A network drive whose server is gone, a disc spinning up or a card reader can keep the window
// waiting for seconds when asked for its label; those show their letter alone.
bool labelAnswersAtOnce(platform::DriveType type) {
    return type == platform::DriveType::Fixed || type == platform::DriveType::RamDisk;
}

}  // namespace

void FrmTavSci32::fillDriveList() {
    platform::Platform& machine = context_.platform;
    std::vector<platform::DriveListEntry> entries;
    for (const platform::DriveInfo& drive : machine.drives())
        entries.push_back({drive.letter, labelAnswersAtOnce(drive.type) ? machine.volumeLabel(drive.letter) : ""});
    DrvList_->setDrives(entries);
}

void FrmTavSci32::showDrivePicker() {
    // Filled when it comes up, never at start-up; once up it keeps the user's choice.
    if (!DrvList_->visible()) fillDriveList();
    DrvList_->setVisible(true);
    lblCDDrive_->setVisible(true);
    // A picture that cannot be loaded leaves the button as it was; the picker still comes up.
    auto load = [this](const char* file) -> std::optional<platform::Picture> {
        try {
            return context_.platform.loadPicture(config_.installDir + file);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    if (auto p = load(kOkPicture)) cmdCDDriveOK_->setAltPicture(*p);
    if (auto p = load(kOkPicture)) cmdCDDriveOK_->setPicture(*p);
    if (auto p = load(kOkSelectedPicture)) cmdCDDriveOK_->setSelPicture(*p);
    cmdCDDriveOK_->setVisible(true);
}

void FrmTavSci32::CDDriveOKClick() {
    window_->setMousePointer(platform::MousePointer::Hourglass);
    const std::string chosen = DrvList_->drive();
    TextCDDrive_->setText(chosen);
    cdLocation_.driveChosen(chosen);
}

void FrmTavSci32::showMessage(const std::string& text, platform::MessageIcon icon) {
    context_.platform.messageBox(window_.get(), text, app::kAppTitle, icon);
}

void FrmTavSci32::recordDrive(const settings::ColumnValues& columns) {
    // The menu is laid out: the pupil sees it while the record is written and flushed.
    window_->repaintNow();
    shell_.UseSettingsPassword();
    settings::writeSettings(*Variables_, settings::Writer::CdDetection, config_.installDir, config_.dbPassword, columns);
    RefreshBoundTextBoxes();
}

void FrmTavSci32::showArrowPointer() { window_->setMousePointer(platform::MousePointer::Arrow); }

}  // namespace launcher
