// One launcher at a time: a named mutex in the session's namespace, and the running launcher's
// window found by its class and caption.
#include <windows.h>

#include <cwchar>
#include <string>

#include "platform/win32/text.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_window.h"

namespace platform::win32 {
namespace {

struct Search {
    std::wstring captionPrefix;
    HWND found = nullptr;
};

BOOL CALLBACK findRunningWindow(HWND hwnd, LPARAM lParam) {
    auto& search = *reinterpret_cast<Search*>(lParam);
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (process == GetCurrentProcessId()) return TRUE;
    wchar_t className[64] = {};
    if (GetClassNameW(hwnd, className, 64) == 0 || std::wcscmp(className, Win32Window::kClassName) != 0) return TRUE;
    // For another process's window this reads the caption the system keeps; it sends nothing to
    // that process, so a launcher busy with a slow drive cannot stall us here.
    const int length = GetWindowTextLengthW(hwnd);
    if (length < static_cast<int>(search.captionPrefix.size())) return TRUE;
    std::wstring caption(static_cast<std::size_t>(length) + 1, L'\0');
    caption.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, caption.data(), length + 1)));
    if (caption.compare(0, search.captionPrefix.size(), search.captionPrefix) != 0) return TRUE;
    search.found = hwnd;
    return FALSE;
}

}  // namespace

bool Win32Platform::claimSingleInstance(const std::string& name) {
    // "Local\": the user's session, so that each signed-in user has a launcher of their own. The
    // handle stays open, and the claim with it, until the process ends, however it ends.
    SetLastError(ERROR_SUCCESS);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + widen(name)).c_str());
    const DWORD error = GetLastError();
    if (mutex == nullptr) {
        // Denied: it exists, made by a launcher running under other rights in this session. Any
        // other failure leaves us unable to tell, and a second launcher beats none.
        return error != ERROR_ACCESS_DENIED;
    }
    if (error == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    return true;
}

void Win32Platform::bringRunningInstanceToFront(const std::string& captionPrefix) {
    Search search{widen(captionPrefix)};
    EnumWindows(findRunningWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) return;
    DWORD process = 0;
    GetWindowThreadProcessId(search.found, &process);
    // The user has just started us, so we may take the foreground, and we hand that right on so
    // that the running launcher may raise its own message boxes too.
    AllowSetForegroundWindow(process);
    // Asynchronously: the running launcher may be busy with a slow drive and must not stall us.
    if (IsIconic(search.found)) ShowWindowAsync(search.found, SW_RESTORE);
    // A message box it has open comes to the front with it.
    SetForegroundWindow(GetLastActivePopup(search.found));
}

}  // namespace platform::win32
