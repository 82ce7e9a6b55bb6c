// The hand-off: record the choice, start the introduction program, end.
#include <algorithm>
#include <cmath>

#include "launcher/elapsed.h"
#include "launcher/launcher_window.h"
#include "settings/settings_record.h"

namespace launcher {

namespace {
constexpr double kLongestWait = 1.5;
}

void FrmTavSci32::UpdateVariables() {
    if (config_.downloadEdition == app::kTrue)
        config_.contentDir = config_.installDir + config_.subject + "\\";
    else if (config_.downloadEdition == app::kFalse)
        config_.contentDir = config_.cdDrive + ":\\" + config_.subject + "\\";

    if (!config_.termSelected.empty()) {
        settings::ColumnValues columns = {{"CDPath", config_.contentDir},
                                          {"Practicetype", config_.practiceType},
                                          {"TermSelected", config_.termSelected},
                                          {"LevelSelected", config_.levelSelected},
                                          {"HDPath", config_.installDir},
                                          {"WinSys", config_.systemDir}};
        // The subject programs find the disc by CDDrive and CDPath together. Detection's own record
        // of the drive may have failed, quietly, so the drive goes again in the same commit as the
        // folder on it: the record never names one drive in CDPath and another in CDDrive.
        if (config_.downloadEdition == app::kFalse) {
            columns.emplace_back("CDDrive", config_.cdDrive);
            columns.emplace_back("CDDriveSpecified", "1");
        }
        if (!writeRecord(settings::Writer::HandOff, columns)) {
            // The user gave up waiting for the settings file: the choice is theirs to make again.
            window_->setMousePointer(platform::MousePointer::Arrow);
            return;
        }
        WaitAboutOneSecond();
        shell_.ShowTaskbar();
        if (config_.launchFromInstallDir == app::kTrue)
            context_.platform.startProgram(config_.launchDir + config_.productCode + "IntroO.tvo");
    }

    Timer1_->setEnabled(false);
    config_.taskbarState = "Hide";
    Unload();
}

void FrmTavSci32::WaitAboutOneSecond() {
    platform::Platform& machine = context_.platform;
    const double start = machine.secondsSinceMidnight();
    const double target = std::nearbyint(start) + 1;  // the default rounding mode rounds halves to even
    for (;;) {
        const double now = start + secondsSince(machine, start);
        if (now >= target) return;
        // Asleep until an event comes or the second is up: every event is still handled at once,
        // and the wait costs no processor time. Never longer than the wait can last, whatever
        // the clock does meanwhile.
        machine.waitForEvents(std::min(target - now, kLongestWait));
    }
}

}  // namespace launcher
