#include "startup/one_launcher.h"

#include "app/app_title.h"
#include "launcher/launcher_window.h"

namespace startup {

namespace {
// A launcher still loading (a slow disk, its start-up message up) is given this long to show itself.
constexpr double kWaitForRunningSeconds = 10.0;
}  // namespace

std::string launcherInstanceName(const app::BuildConstants& constants) {
    return "Tavimo" + constants.productCode + "Launcher" + constants.level;
}

bool claimTheSession(app::AppContext& context) {
    platform::Platform& machine = context.platform;
    if (machine.claimSingleInstance(launcherInstanceName(context.constants))) return true;
    // Found by the caption every launcher window of this build starts with, whatever its edition,
    // or by the message it shows before its window is up. A second start never ends unseen: the
    // pupil would only click again.
    if (!machine.bringRunningInstanceToFront(launcher::captionPrefix(context.constants.level, context.constants.productCode),
                                             kWaitForRunningSeconds))
        machine.messageBox(nullptr, kAlreadyStartingMessage, app::kAppTitle, platform::MessageIcon::None);
    return false;
}

}  // namespace startup
