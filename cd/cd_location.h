#pragma once
// CD location: finds the CD-ROM drive holding the level's disc, takes the term from the disc's
// markers and asks for the disc until it is found. It works on the machine and the launch
// settings; everything it needs of the window goes through CdLocationHost.
#include <string>

#include "app/launch_config.h"
#include "platform/platform.h"
#include "settings/settings_record.h"

namespace cd {

// What CD location asks of the window it runs on.
class CdLocationHost {
public:
    // The subject menu for the term just found; it also hides the picker and sets the arrow pointer.
    virtual void layOutMenu() = 0;
    virtual void showDrivePicker() = 0;
    virtual void showMessage(const std::string& text, platform::MessageIcon icon) = 0;
    // Writes these columns into the settings record with the detection write sequence. The user
    // may give up waiting for a file another program holds: the record then stays as it was.
    virtual void recordDrive(const settings::ColumnValues& columns) = 0;
    virtual void showArrowPointer() = 0;

protected:
    ~CdLocationHost() = default;
};

inline constexpr const char* kInsertDiscMessage =
    "Tavimo cannot detect the CD Drive. Please make sure the CD is in the drive and click 'OK' to try again.";

class CdLocation {
public:
    CdLocation(platform::Platform& machine, app::LaunchConfig& config, CdLocationHost& host)
        : machine_(machine), config_(config), host_(host) {}

    // Discovery: the first CD-ROM drive whose root holds the term-1 marker, then detection on it;
    // the drive picker when it ends without the menu on screen. Failures on the drive stay quiet.
    void CheckCDDrive();
    // Detection on cdDrive: the term, the menu and the drive in the settings record; asks for the
    // disc and rescans when no marker is found.
    void DetectCDFile();
    // The picker's OK: detection on the drive the user chose. A drive that cannot be read is
    // reported and the picker stays up; a disc found but not recorded is reported over the menu.
    void driveChosen(const std::string& chosen);

    const std::string& probeResult() const { return probeResult_; }

private:
    enum class PassOutcome { Done, Rescan };

    // One walk over the drives; runs a detection pass on the first drive that qualifies.
    PassOutcome discoveryPass();
    // One detection pass on cdDrive; Rescan when it found no marker and the user asked to try again.
    PassOutcome detectionPass();
    // A directory match, made off the window's thread; an unreadable drive is an answer.
    platform::Platform::NormalFileMatch match(const std::string& path);
    // A marker probe; a drive that cannot be read throws an error of its own kind.
    std::string probe(const std::string& path);
    // Repeats discovery as long as the passes ask for it, without nesting.
    void rescanUntilSettled(PassOutcome outcome);

    platform::Platform& machine_;
    app::LaunchConfig& config_;
    CdLocationHost& host_;
    std::string probeResult_;  // the name the last marker probe returned
};

}  // namespace cd
