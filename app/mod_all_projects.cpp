#include "app/mod_all_projects.h"

#include "build_constants.h"

namespace app {

BuildConstants defaultBuildConstants() {
    BuildConstants constants;
    constants.level = build::kLevel;
    constants.productCode = build::kProductCode;
    constants.settingsPassword = build::kSettingsPassword;
    return constants;
}

void MODAllProjects::PlayClickSound() {
    context_.platform.playSound(context_.config.installDir + "Sound\\Sclick.wav");
}

void MODAllProjects::PrepareClickSound() { context_.platform.prepareSound(); }

std::string MODAllProjects::GetSystemDir() { return context_.platform.systemDirectory(); }

void MODAllProjects::UseSettingsPassword() { context_.config.dbPassword = context_.constants.settingsPassword; }

void MODAllProjects::ShowTaskbar() { context_.platform.showTaskbar(); }

void MODAllProjects::DetectEdition() {
    LaunchConfig& config = context_.config;
    config.editionMarker = context_.platform.matchNormalFile(config.launchDir + "CDVer");
    if (!config.editionMarker.empty()) config.downloadEdition = kFalse;
    if (config.downloadEdition == kTrue)
        config.editionLabel = "Download Version";
    else if (config.downloadEdition == kFalse)
        config.editionLabel = "CD Version";
}

}  // namespace app
