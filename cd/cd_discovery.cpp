// CD drive discovery: the first CD-ROM drive whose root holds the level's term-1 marker.
#include <exception>
#include <optional>

#include "cd/term_marker.h"
#include "launcher/launcher_window.h"

namespace launcher {

void FrmTavSci32::CheckCDDrive() { rescanUntilSettled(discoveryPass()); }

void FrmTavSci32::rescanUntilSettled(PassOutcome outcome) {
    // Each OK on the insert-the-disc message is one full rescan. Running them one after another
    // rather than nested keeps any number of retries as safe as one.
    bool retried = false;
    while (outcome == PassOutcome::Rescan) {
        retried = true;
        outcome = discoveryPass();
    }
    if (retried) window_->setMousePointer(platform::MousePointer::Arrow);
}

FrmTavSci32::PassOutcome FrmTavSci32::discoveryPass() {
    const std::string marker = termMarker(config_.levelSelected, '1');
    for (const platform::DriveInfo& drive : context_.platform.drives()) {
        if (!drive.cdrom) continue;
        const std::string letter(1, drive.letter);
        try {
            probeResult_ = context_.platform.matchNormalFile(letter + ":\\" + marker);
        } catch (const std::exception&) {
            continue;  // no disc, not ready or unreadable: not this drive
        }
        if (probeResult_ != marker) continue;
        config_.cdDrive = letter;
        try {
            return detectionPass();
        } catch (const std::exception&) {
            return PassOutcome::Done;  // what the pass did before the failure stands
        }
    }
    if (!config_.cdDrive.empty()) return PassOutcome::Done;
    showDrivePicker();
    return PassOutcome::Done;
}

void FrmTavSci32::showDrivePicker() {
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

}  // namespace launcher
