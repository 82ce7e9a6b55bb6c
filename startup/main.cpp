#include "startup/main.h"

#include <memory>
#include <utility>

#include "app/error_report.h"
#include "app/splash_window.h"
#include "startup/one_launcher.h"

namespace startup {

void Main(app::AppContext& context, std::unique_ptr<launcher::FrmTavSci32>& launcherWindow) {
    platform::Platform& machine = context.platform;
    if (!claimTheSession(context)) return;
    auto splash = std::make_unique<app::FrmFirstSplash>(context);
    splash->Show();
    machine.pumpEvents();
    launcherWindow = std::make_unique<launcher::FrmTavSci32>(context);
    launcherWindow->Show();
    machine.pumpEvents();
    splash->Unload();
    splash.reset();
}

int run(app::AppContext& context) {
    // The launcher window lives until it ends the process; it is kept here so that the event
    // loop below still has it.
    std::unique_ptr<launcher::FrmTavSci32> launcherWindow;
    // The launcher window's handlers report their errors over it themselves; what reaches this far
    // came before the window was up, or took it with it.
    app::runGuarded(context.platform, nullptr, [&] {
        Main(context, launcherWindow);
        if (launcherWindow) context.platform.runEventLoop();
    });
    return 0;
}

int run(platform::Platform& platform) { return run(platform, app::defaultBuildConstants()); }

int run(platform::Platform& platform, app::BuildConstants constants) {
    app::AppContext context{platform, {}, std::move(constants),
                            [&platform] { return settings::createJetDataSource(platform); }};
    return run(context);
}

}  // namespace startup
