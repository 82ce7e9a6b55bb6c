#pragma once
// The process-wide launch settings. Every value is text; unset equals "".
#include <string>

namespace app {

struct LaunchConfig {
    std::string installDir;
    std::string systemDir;
    std::string productCode;
    std::string levelSelected;
    std::string termSelected;
    std::string downloadEdition;
    std::string editionLabel;
    std::string cdDrive;
    std::string contentDir;
    std::string subject;
    std::string practiceType;
    std::string dbPassword;
    std::string launchFromInstallDir;
    std::string launchDir;
    std::string editionMarker;
    std::string taskbarState;
};

// Constants of one launcher build. Tests build other levels by changing them.
struct BuildConstants {
    std::string level = "5";
    std::string productCode = "06";
    std::string settingsPassword;
};

// The build's own: its level, product code and settings password.
BuildConstants defaultBuildConstants();

// Text flags are compared case-sensitively against these exact strings.
inline constexpr const char* kTrue = "True";
inline constexpr const char* kFalse = "False";

}  // namespace app
