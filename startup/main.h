#pragma once
// Start-up: the layer above the launcher window that puts the program together.
#include <memory>

#include "app/app_context.h"
#include "launcher/launcher_window.h"
#include "platform/platform.h"

namespace startup {

// Splash, launcher window loaded and shown behind it, splash closed.
// The launcher window is handed back through `launcherWindow`. When another launcher already runs
// in the session it is brought to the front instead, and `launcherWindow` stays empty.
void Main(app::AppContext& context, std::unique_ptr<launcher::FrmTavSci32>& launcherWindow);

// Main, then the event loop, with every escaping error reported.
int run(app::AppContext& context);

// The whole program on a given platform: Main (splash, launcher window), then the window event
// loop until the launcher window ends the process. Any error that escapes is reported once in a
// message box and the process ends with exit code 1. Returns the exit code if the loop returns,
// and 0 at once when another launcher runs.
int run(platform::Platform& platform);

// The same for a launcher of the given level and product code.
int run(platform::Platform& platform, app::BuildConstants constants);

}  // namespace startup
