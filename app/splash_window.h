#pragma once
#include <memory>

#include "app/app_context.h"

namespace app {

// frmFirstSplash: the logo shown while the launcher window loads. Its load fills the launch settings.
class FrmFirstSplash {
public:
    explicit FrmFirstSplash(AppContext& context);
    void Show();
    void Unload();

private:
    void Load();
    void DeriveLaunchConfig();

    AppContext& context_;
    std::unique_ptr<platform::Window> window_;
};

inline constexpr const char* kSplashFailureMessage =
    "Tavimo will try to run the program now. If it fails, reset your PC and try again.";
inline constexpr const char* kFallbackSystemDir = "C:\\Winnt\\System32";

}  // namespace app
