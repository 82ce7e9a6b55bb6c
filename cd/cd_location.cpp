// CD location: discovery walks the drives, detection reads the term from the chosen disc.
#include "cd/cd_location.h"

#include <cctype>
#include <exception>

#include "cd/term_marker.h"
#include "platform/aside.h"

namespace cd {

namespace {

// A marker probe failed: no disc, a drive that is not ready, a disc that cannot be read.
class DriveUnreadable : public platform::Error {
public:
    using platform::Error::Error;
};

// The disc was found but the settings record does not hold it.
class DriveNotRecorded : public platform::Error {
public:
    using platform::Error::Error;
};

}  // namespace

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
    for (const platform::DriveInfo& drive : platform::runAside<std::vector<platform::DriveInfo>>(
             machine_, [&machine = machine_] { return machine.drives(); })) {
        if (!drive.cdrom()) continue;
        const std::string letter(1, drive.letter);
        try {
            const platform::Platform::NormalFileMatch found = match(letter + ":\\" + marker);
            if (!found.unreadable.empty()) continue;  // no disc, not ready or unreadable: not this drive
            probeResult_ = found.name;
        } catch (const std::exception&) {
            continue;  // nor where the probe itself failed
        }
        if (probeResult_ != marker) continue;
        config_.cdDrive = letter;
        // A failure that is no matter of the drive (a subject picture that cannot be loaded) goes
        // up to be reported.
        try {
            return detectionPass();
        } catch (const DriveUnreadable&) {
            break;  // quietly, as any failure on the disc's drive; what the pass did stands
        } catch (const DriveNotRecorded&) {
            // Quietly too: the hand-off writes the drive again together with the subject's folder.
            return PassOutcome::Done;
        }
    }
    // A menu on screen is a way on; a window with nothing on it is not, so the picker then comes
    // up even when a drive was found before.
    if (!config_.termSelected.empty()) return PassOutcome::Done;
    host_.showDrivePicker();
    return PassOutcome::Done;
}

platform::Platform::NormalFileMatch CdLocation::match(const std::string& path) {
    // A scratched disc or one spinning up keeps the probe waiting for tens of seconds: the window
    // answers the system meanwhile, with the hourglass up and the user's input held back.
    return platform::runAside<platform::Platform::NormalFileMatch>(
        machine_, [&machine = machine_, path] { return machine.probeNormalFile(path); });
}

std::string CdLocation::probe(const std::string& path) {
    platform::Platform::NormalFileMatch found;
    try {
        found = match(path);
    } catch (const platform::Error& e) {
        throw DriveUnreadable(e.what());
    }
    if (!found.unreadable.empty()) throw DriveUnreadable(found.unreadable);
    return found.name;
}

CdLocation::PassOutcome CdLocation::detectionPass() {
    config_.contentDir = config_.cdDrive + ":\\";
    for (char term : {'1', '2', '3', '4'}) {
        const std::string marker = termMarker(config_.levelSelected, term);
        probeResult_ = probe(config_.cdDrive + ":\\" + marker);
        if (probeResult_ == marker) {
            config_.termSelected = std::string(1, term);
            host_.layOutMenu();
        }
    }
    if (config_.termSelected.empty()) {
        host_.showMessage(kInsertDiscMessage, platform::MessageIcon::None);
        return PassOutcome::Rescan;
    }
    try {
        host_.recordDrive({{"CDPath", config_.contentDir}, {"CDDrive", config_.cdDrive}, {"CDDriveSpecified", "1"}});
    } catch (const platform::Error& e) {
        throw DriveNotRecorded(e.what());
    }
    return PassOutcome::Done;
}

void CdLocation::driveChosen(const std::string& chosen) {
    // The pass probes the drive the user picked: its letter alone, as discovery records it.
    if (!chosen.empty() && std::isalpha(static_cast<unsigned char>(chosen[0])))
        config_.cdDrive = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(chosen[0]))));
    try {
        DetectCDFile();
    } catch (const DriveUnreadable& e) {
        // The picker stays up so that the user can try another drive.
        host_.showMessage("The drive " + chosen + " could not be read: " + e.what(), platform::MessageIcon::Stop);
        host_.showArrowPointer();
    } catch (const DriveNotRecorded& e) {
        // The disc is there and the menu is up; the hand-off writes the drive with the subject.
        host_.showMessage("The CD was found in drive " + config_.cdDrive + ":, but it could not be recorded in the settings file " +
                              platform::quoted(config_.installDir + settings::kDatabaseFile) + ": " + e.what(),
                          platform::MessageIcon::Stop);
        host_.showArrowPointer();
    }
}

}  // namespace cd
