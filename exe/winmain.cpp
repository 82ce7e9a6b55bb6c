// The launcher's entry point on Windows.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <utility>

#include "app/app_title.h"
#include "launcher_build.h"
#include "platform/win32/message_target.h"
#include "platform/win32/win32_platform.h"
#include "startup/main.h"

// What the C++ runtime calls when an error cannot be handled (thrown through a noexcept function,
// or from a thread with no handler). The runtime's own prints the error's demangled type to a
// standard error that a windowed program does not have, and brings the whole demangler with it
// (46 KB). A pupil gets the launcher's failure box instead.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
    static std::atomic_flag entered = ATOMIC_FLAG_INIT;
    if (entered.test_and_set()) std::abort();  // failing again while the box is up
    platform::win32::failHard("An unexpected error occurred.");
}
}  // namespace __gnu_cxx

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
