// The launcher's entry point on Windows.
#include <windows.h>

#include <exception>

#include "app/app_title.h"
#include "platform/win32/message_target.h"
#include "platform/win32/win32_platform.h"
#include "startup/main.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    platform::win32::setFailureCaption(app::kAppTitle);
    try {
        platform::win32::Win32Platform platform;
        return startup::run(platform);
    } catch (const std::exception& e) {
        platform::win32::failHard(e.what());
    } catch (...) {
        platform::win32::failHard("An unexpected error occurred.");
    }
}
