#include "app/main.h"

#include <memory>

#include "app/error_report.h"
#include "app/startup.h"
#include "app/splash_window.h"
#include "launcher/launcher_window.h"

namespace app {

void Main(AppContext& context, std::unique_ptr<launcher::FrmTavSci32>& launcherWindow) {
    platform::Platform& machine = context.platform;
    auto splash = std::make_unique<FrmFirstSplash>(context);
    splash->Show();
    machine.pumpEvents();
    launcherWindow = std::make_unique<launcher::FrmTavSci32>(context);
    launcherWindow->Show();
    machine.pumpEvents();
    splash->Unload();
    splash.reset();
}

int run(AppContext& context) {
    // The launcher window lives until it ends the process; it is kept here so that the event
    // loop below still has it.
    std::unique_ptr<launcher::FrmTavSci32> launcherWindow;
    runGuarded(context.platform, [&] {
        Main(context, launcherWindow);
        context.platform.runEventLoop();
    });
    return 0;
}

int run(platform::Platform& platform) {
    AppContext context{platform, {}, defaultBuildConstants(), [&platform] { return settings::createJetDataSource(platform); }};
    return run(context);
}

}  // namespace app
