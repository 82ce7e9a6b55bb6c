#include "app/splash_window.h"

#include "app/app_title.h"
#include "app/install_folder.h"
#include "app/mod_all_projects.h"

namespace app {

// Centred on its logo. It never takes the activation: the launcher window behind it is the one the
// user works with, and an X11 session without a window manager would stall closing an active splash.
FrmFirstSplash::FrmFirstSplash(AppContext& context)
    : context_(context), window_(context.platform.createWindow({.centredOnPicture = true})) {
    Load();
}

void FrmFirstSplash::Load() {
    window_->setMousePointer(platform::MousePointer::Hourglass);
    try {
        DeriveLaunchConfig();
        // Not a failure to carry on from: the course beside us, outside the install folder, is
        // said as such, and start-up ends there.
        refuseMisplacedCourse(context_.platform, context_.config);
        window_->setPicture(context_.platform.loadPicture(context_.config.installDir + "ELogo.jpg"));
    } catch (const platform::Error&) {
        // The message does not name the cause: start-up carries on as far as it can. The splash is
        // not on the screen yet, so the box belongs to no window and holds them all.
        context_.platform.messageBox(nullptr, kSplashFailureMessage, kAppTitle, platform::MessageIcon::Stop);
        context_.config.systemDir = kFallbackSystemDir;
    }
}

void FrmFirstSplash::DeriveLaunchConfig() {
    LaunchConfig& config = context_.config;
    MODAllProjects shell(context_);
    config.systemDir = shell.GetSystemDir();
    config.levelSelected = context_.constants.level;
    config.productCode = context_.constants.productCode;
    config.downloadEdition = kTrue;
    config.launchFromInstallDir = kTrue;
    config.installDir = config.systemDir.substr(0, 2) + "\\Program Files\\Tavimo" + config.productCode + "\\";
    if (config.launchFromInstallDir == kTrue) config.launchDir = config.installDir;
    shell.DetectEdition();
}

void FrmFirstSplash::Show() { window_->show(); }

void FrmFirstSplash::Unload() {
    window_->setPicture(nullptr);
    window_.reset();
}

}  // namespace app
