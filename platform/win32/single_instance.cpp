// One launcher at a time: a claim in the session's namespace (named shared memory that holds the
// id of the process that made it), and the running launcher's window found by its class and
// caption, or, while it has none, the message box it shows.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>

#include "platform/win32/text.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_window.h"

namespace platform::win32 {
namespace {

constexpr DWORD kLookAgainMilliseconds = 100;

// This process's claim, while it holds one: the mapping and the view holding its id.
HANDLE heldClaim = nullptr;
void* heldClaimView = nullptr;

std::wstring classOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

struct Search {
    std::wstring captionPrefix;
    DWORD holder = 0;  // the process that holds the claim; 0 while unknown
    HWND window = nullptr;
    HWND box = nullptr;
};

BOOL CALLBACK findRunningWindow(HWND hwnd, LPARAM lParam) {
    auto& search = *reinterpret_cast<Search*>(lParam);
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (process == GetCurrentProcessId()) return TRUE;
    const std::wstring className = classOf(hwnd);
    // The message box of a launcher whose window is not up yet: "#32770" is the system's dialog class.
    if (process == search.holder && search.box == nullptr && className == L"#32770" && IsWindowVisible(hwnd))
        search.box = hwnd;
    if (className != Win32Window::kClassName) return TRUE;
    // For another process's window this reads the caption the system keeps; it sends nothing to
    // that process, so a launcher busy with a slow drive cannot stall us here.
    const int length = GetWindowTextLengthW(hwnd);
    if (length < static_cast<int>(search.captionPrefix.size())) return TRUE;
    std::wstring caption(static_cast<std::size_t>(length) + 1, L'\0');
    caption.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, caption.data(), length + 1)));
    if (caption.compare(0, search.captionPrefix.size(), search.captionPrefix) != 0) return TRUE;
    search.window = hwnd;
    return FALSE;
}

}  // namespace

bool Win32Platform::claimSingleInstance(const std::string& name) {
    // "Local\": the user's session, so that each signed-in user has a launcher of their own. The
    // handle stays open, and the claim with it, until the process ends, however it ends; ending
    // through exitProcess() gives it up first.
    SetLastError(ERROR_SUCCESS);
    HANDLE claim = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(DWORD),
                                      (L"Local\\" + widen(name)).c_str());
    const DWORD error = GetLastError();
    if (claim == nullptr) {
        // Denied: it exists, made by a launcher running under other rights in this session. Any
        // other failure leaves us unable to tell, and a second launcher beats none.
        return error != ERROR_ACCESS_DENIED;
    }
    auto* holder = static_cast<volatile DWORD*>(MapViewOfFile(claim, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(DWORD)));
    if (error == ERROR_ALREADY_EXISTS) {
        // Kept for as long as we look for the running launcher: it writes its id just after it
        // made the claim, so a look right after may still find 0.
        claimHolder_ = holder;
        return false;
    }
    if (holder != nullptr) *holder = GetCurrentProcessId();
    heldClaim = claim;
    heldClaimView = const_cast<DWORD*>(holder);
    return true;
}

void exitProcess(unsigned exitCode) {
    // A process's handles close only once every one of its threads has ended, and a thread asking
    // a slow disc or a gone server for a drive's label can stay blocked in the driver long after
    // the end: the next start would find the claim held by a launcher that has no window.
    if (heldClaimView != nullptr) UnmapViewOfFile(heldClaimView);
    if (heldClaim != nullptr) CloseHandle(heldClaim);
    heldClaimView = heldClaim = nullptr;
    ExitProcess(exitCode);
}

bool Win32Platform::bringRunningInstanceToFront(const std::string& captionPrefix, double maxSeconds) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(0.0, maxSeconds) * 1000.0);
    for (;;) {
        Search search{widen(captionPrefix), claimHolder_ != nullptr ? *claimHolder_ : 0};
        EnumWindows(findRunningWindow, reinterpret_cast<LPARAM>(&search));
        HWND found = search.window != nullptr ? search.window : search.box;
        if (found != nullptr) {
            DWORD process = 0;
            GetWindowThreadProcessId(found, &process);
            // The user has just started us, so we may take the foreground, and we hand that right
            // on so that the running launcher may raise its own message boxes too.
            AllowSetForegroundWindow(process);
            // Asynchronously: the running launcher may be busy with a slow drive and must not stall us.
            if (IsIconic(found)) ShowWindowAsync(found, SW_RESTORE);
            // A message box it has open comes to the front with it.
            SetForegroundWindow(search.window != nullptr ? GetLastActivePopup(found) : found);
            return true;
        }
        // Still loading: no window of its own yet, or not yet its caption.
        if (GetTickCount64() >= deadline) return false;
        Sleep(kLookAgainMilliseconds);
    }
}

}  // namespace platform::win32
