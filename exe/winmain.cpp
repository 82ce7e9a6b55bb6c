// The launcher's entry point on Windows.
#include <windows.h>

#include <exception>
#include <utility>

#include "app/app_title.h"
#include "launcher_build.h"
#include "platform/win32/message_target.h"
#include "platform/win32/win32_platform.h"
#include "startup/main.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    platform::win32::setFailureCaption(app::kAppTitle);
    try {
        platform::win32::Win32Platform platform;
        // This executable's level and product code (the build's own, unless it was added for another).
        app::BuildConstants constants = app::defaultBuildConstants();
        constants.level = LAUNCHER_LEVEL;
        constants.productCode = LAUNCHER_PRODUCT_CODE;
        return startup::run(platform, std::move(constants));
    } catch (const std::exception& e) {
        platform::win32::failHard(e.what());
    } catch (...) {
        platform::win32::failHard("An unexpected error occurred.");
    }
}
