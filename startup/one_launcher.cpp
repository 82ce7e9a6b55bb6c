#include "startup/one_launcher.h"

#include "launcher/launcher_window.h"

namespace startup {

std::string launcherInstanceName(const app::BuildConstants& constants) {
    return "Tavimo" + constants.productCode + "Launcher" + constants.level;
}

bool claimTheSession(app::AppContext& context) {
    platform::Platform& machine = context.platform;
    if (machine.claimSingleInstance(launcherInstanceName(context.constants))) return true;
    // Found by the caption every launcher window of this build starts with, whatever its edition.
    machine.bringRunningInstanceToFront(launcher::captionPrefix(context.constants.level, context.constants.productCode));
    return false;
}

}  // namespace startup
