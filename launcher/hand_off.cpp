// The hand-off: record the choice, start the introduction program, end.
#include <cmath>

#include "launcher/launcher_window.h"
#include "settings/settings_record.h"

namespace launcher {

namespace {
constexpr double kSecondsPerDay = 86400.0;
}

void FrmTavSci32::UpdateVariables() {
    if (config_.downloadEdition == app::kTrue)
        config_.contentDir = config_.installDir + config_.subject + "\\";
    else if (config_.downloadEdition == app::kFalse)
        config_.contentDir = config_.cdDrive + ":\\" + config_.subject + "\\";

    if (!config_.termSelected.empty()) {
        shell_.UseSettingsPassword();
        settings::writeSettings(*Variables_, settings::Writer::HandOff, config_.installDir, config_.dbPassword,
                                {{"CDPath", config_.contentDir},
                                 {"Practicetype", config_.practiceType},
                                 {"TermSelected", config_.termSelected},
                                 {"LevelSelected", config_.levelSelected},
                                 {"HDPath", config_.installDir},
                                 {"WinSys", config_.systemDir}});
        RefreshBoundTextBoxes();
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
        double now = machine.secondsSinceMidnight();
        if (now < start) now += kSecondsPerDay;  // the clock passed midnight
        if (now >= target) return;
        machine.pumpEvents();
    }
}

}  // namespace launcher
