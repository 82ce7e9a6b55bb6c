// CD detection: the term from the disc's markers, the menu, and the drive in the settings record.
#include <cctype>
#include <exception>

#include "app/app_title.h"
#include "cd/term_marker.h"
#include "launcher/launcher_window.h"
#include "settings/settings_record.h"

namespace launcher {

inline constexpr const char* kInsertDiscMessage =
    "Tavimo cannot detect the CD Drive. Please make sure the CD is in the drive and click 'OK' to try again.";

void FrmTavSci32::DetectCDFile() { rescanUntilSettled(detectionPass()); }

FrmTavSci32::PassOutcome FrmTavSci32::detectionPass() {
    config_.contentDir = config_.cdDrive + ":\\";
    for (char term : {'1', '2', '3', '4'}) {
        const std::string marker = termMarker(config_.levelSelected, term);
        probeResult_ = context_.platform.matchNormalFile(config_.cdDrive + ":\\" + marker);
        if (probeResult_ == marker) {
            config_.termSelected = std::string(1, term);
            SelectSubject();
        }
    }
    if (config_.termSelected.empty()) {
        context_.platform.messageBox(kInsertDiscMessage, app::kAppTitle, platform::MessageIcon::None);
        return PassOutcome::Rescan;
    }
    RecordCDDrive();
    return PassOutcome::Done;
}

void FrmTavSci32::RecordCDDrive() {
    shell_.UseSettingsPassword();
    settings::writeSettings(*Variables_, settings::Writer::CdDetection, config_.installDir, config_.dbPassword,
                            {{"CDPath", config_.contentDir}, {"CDDrive", config_.cdDrive}, {"CDDriveSpecified", "1"}});
    RefreshBoundTextBoxes();
}

void FrmTavSci32::CDDriveOKClick() {
    window_->setMousePointer(platform::MousePointer::Hourglass);
    const std::string chosen = DrvList_->drive();
    TextCDDrive_->setText(chosen);
    // The pass probes the drive the user picked: its letter alone, as discovery records it.
    if (!chosen.empty() && std::isalpha(static_cast<unsigned char>(chosen[0])))
        config_.cdDrive = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(chosen[0]))));
    try {
        DetectCDFile();
    } catch (const std::exception& e) {
        // The picker stays up so that the user can try another drive.
        context_.platform.messageBox("The drive " + chosen + " cannot be used: " + e.what(), app::kAppTitle,
                                     platform::MessageIcon::Stop);
        window_->setMousePointer(platform::MousePointer::Arrow);
    }
}

}  // namespace launcher
