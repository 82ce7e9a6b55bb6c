// CD location: discovery walks the drives, detection reads the term from the chosen disc.
#include "cd/cd_location.h"

#include <cctype>
#include <exception>

#include "cd/term_marker.h"

namespace cd {

void CdLocation::CheckCDDrive() { rescanUntilSettled(discoveryPass()); }

void CdLocation::DetectCDFile() { rescanUntilSettled(detectionPass()); }

void CdLocation::rescanUntilSettled(PassOutcome outcome) {
    // Each OK on the insert-the-disc message is one full rescan. Running them one after another
    // rather than nested keeps any number of retries as safe as one.
    bool retried = false;
    while (outcome == PassOutcome::Rescan) {
        retried = true;
        outcome = discoveryPass();
    }
    if (retried) host_.showArrowPointer();
}

CdLocation::PassOutcome CdLocation::discoveryPass() {
    const std::string marker = termMarker(config_.levelSelected, '1');
    for (const platform::DriveInfo& drive : machine_.drives()) {
        if (!drive.cdrom()) continue;
        const std::string letter(1, drive.letter);
        try {
            probeResult_ = machine_.matchNormalFile(letter + ":\\" + marker);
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
    host_.showDrivePicker();
    return PassOutcome::Done;
}

CdLocation::PassOutcome CdLocation::detectionPass() {
    config_.contentDir = config_.cdDrive + ":\\";
    for (char term : {'1', '2', '3', '4'}) {
        const std::string marker = termMarker(config_.levelSelected, term);
        probeResult_ = machine_.matchNormalFile(config_.cdDrive + ":\\" + marker);
        if (probeResult_ == marker) {
            config_.termSelected = std::string(1, term);
            host_.layOutMenu();
        }
    }
    if (config_.termSelected.empty()) {
        host_.showMessage(kInsertDiscMessage, platform::MessageIcon::None);
        return PassOutcome::Rescan;
    }
    host_.recordDrive({{"CDPath", config_.contentDir}, {"CDDrive", config_.cdDrive}, {"CDDriveSpecified", "1"}});
    return PassOutcome::Done;
}

void CdLocation::driveChosen(const std::string& chosen) {
    // The pass probes the drive the user picked: its letter alone, as discovery records it.
    if (!chosen.empty() && std::isalpha(static_cast<unsigned char>(chosen[0])))
        config_.cdDrive = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(chosen[0]))));
    try {
        DetectCDFile();
    } catch (const std::exception& e) {
        // The picker stays up so that the user can try another drive.
        host_.showMessage("The drive " + chosen + " cannot be used: " + e.what(), platform::MessageIcon::Stop);
        host_.showArrowPointer();
    }
}

}  // namespace cd
