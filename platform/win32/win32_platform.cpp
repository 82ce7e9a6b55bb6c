#include "platform/win32/win32_platform.h"

#include <windows.h>
#include <imm.h>

#include <algorithm>
#include <cmath>

#include "canvas/picture_cache.h"
#include "platform/win32/message_target.h"
#include "platform/win32/sound.h"
#include "platform/win32/text.h"
#include "platform/win32/win32_window.h"

namespace platform::win32 {
namespace {

void enablePerMonitorDpi() {
    // Looked up at run time: older systems lack these functions, and a hard import would stop
    // the program from starting there.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) return;
    using SetContext = BOOL(WINAPI*)(HANDLE);
    auto setContext = reinterpret_cast<SetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    if (setContext != nullptr) {
        const auto perMonitorV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
        if (setContext(perMonitorV2)) return;
        if (GetLastError() == ERROR_ACCESS_DENIED) return;  // already set, by the manifest
    }
    using SetAware = BOOL(WINAPI*)();
    auto setAware = reinterpret_cast<SetAware>(reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware")));
    if (setAware != nullptr) setAware();
}

std::string fromAnsi(const std::string& ansi) {
    if (ansi.empty()) return {};
    int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), n);
    return narrow(wide);
}

std::vector<std::uint8_t> readPictureFile(const std::string& path) {
    HANDLE file = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            throw Error("Cannot load picture " + quoted(path) + ": file not found");
        throw Error("Cannot load picture " + quoted(path) + ": " + systemMessage(code, fileNameOf(path)));
    }
    std::vector<std::uint8_t> bytes;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(file, &size) != 0 && size.QuadPart < (1LL << 30);
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD got = 0;
        ok = bytes.empty() ||
             (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) && got == bytes.size());
    }
    DWORD code = GetLastError();
    CloseHandle(file);
    if (!ok) throw Error("Cannot load picture " + quoted(path) + ": " + systemMessage(code, fileNameOf(path)));
    return bytes;
}

// The system's "no disk in drive" and "cannot open" pop-ups off, on this thread, for as long as
// a probe runs: an empty drive answers with an error code we handle. Only around the probes, so
// the programs we start keep the system's own handling.
class QuietDriveErrors {
public:
    QuietDriveErrors() { quiet_ = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &old_) != 0; }
    ~QuietDriveErrors() {
        if (quiet_) SetThreadErrorMode(old_, nullptr);
    }
    QuietDriveErrors(const QuietDriveErrors&) = delete;
    QuietDriveErrors& operator=(const QuietDriveErrors&) = delete;

private:
    DWORD old_ = 0;
    bool quiet_ = false;
};

DriveType driveType(UINT type) {
    switch (type) {
    case DRIVE_REMOVABLE: return DriveType::Removable;
    case DRIVE_FIXED: return DriveType::Fixed;
    case DRIVE_REMOTE: return DriveType::Remote;
    case DRIVE_CDROM: return DriveType::CdRom;
    case DRIVE_RAMDISK: return DriveType::RamDisk;
    default: return DriveType::Unknown;
    }
}

void dispatch(MSG& msg) {
    // Tab, Shift+Tab, Enter and Space move between and press the controls of windows that ask for it.
    HWND root = msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (root != nullptr && Win32Window::navigatesControls(root) && IsDialogMessageW(root, &msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

}  // namespace

Win32Platform::Win32Platform() {
    enablePerMonitorDpi();
    // Nothing here takes typed text, so the thread needs no input method: without one, giving a
    // button the keyboard focus does not start the input method's machinery for nothing.
    ImmDisableIME(0);
}

std::string Win32Platform::matchNormalFile(const std::string& path) {
    WIN32_FIND_DATAW found{};
    HANDLE search;
    {
        QuietDriveErrors quiet;
        search = FindFirstFileW(widen(path).c_str(), &found);
    }
    if (search == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_NO_MORE_FILES) return {};
        // An empty or unreadable drive is an error the caller must see, not "no such file".
        throw Error("Cannot read " + quoted(path) + ": " + systemMessage(code, fileNameOf(path)));
    }
    constexpr DWORD kNotNormal = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    std::string name;
    do {
        if ((found.dwFileAttributes & kNotNormal) == 0) {
            name = narrow(found.cFileName);
            break;
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return name;
}

std::vector<DriveInfo> Win32Platform::drives() {
    std::vector<DriveInfo> result;
    DWORD mask = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if ((mask & (1u << i)) == 0) continue;
        const wchar_t root[] = {static_cast<wchar_t>(L'A' + i), L':', L'\\', 0};
        result.push_back({static_cast<char>('A' + i), driveType(GetDriveTypeW(root))});
    }
    return result;
}

std::string Win32Platform::volumeLabel(char letter) {
    const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', 0};
    wchar_t label[MAX_PATH + 1] = {};
    QuietDriveErrors quiet;
    if (!GetVolumeInformationW(root, label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0)) return {};
    return narrow(label);
}

Picture Win32Platform::loadPicture(const std::string& path) {
    if (path.empty()) return nullptr;
    static canvas::PictureCache decoded;
    return decoded.decode(readPictureFile(path), path);
}

std::unique_ptr<RandomAccessFile> Win32Platform::openFile(const std::string& path, FileAccess access) {
    return openNativeFile(path, access);
}

std::unique_ptr<Window> Win32Platform::createWindow(const WindowOptions& options) {
    return std::make_unique<Win32Window>(options);
}

void Win32Platform::messageBox(const Window* owner, const std::string& text, const std::string& caption,
                               MessageIcon icon) {
    showMessageBox(owner != nullptr ? reinterpret_cast<HWND>(owner->handle()) : nullptr, widen(text), widen(caption),
                   MB_OK | (icon == MessageIcon::Stop ? MB_ICONSTOP : 0));
}

void Win32Platform::pumpEvents() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the event loop
            return;
        }
        dispatch(msg);
    }
    // A wait that returns at once: where the system hands what the events drew to the screen
    // only when a thread waits (Wine's X11 driver), it shows now, not after what the caller does
    // next, such as closing the splash.
    MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, 0);
}

void Win32Platform::waitForEvents(double maxSeconds) {
    const double ms = std::ceil(std::clamp(maxSeconds, 0.0, 60.0) * 1000.0);
    // MWMO_INPUTAVAILABLE: also wakes for messages that came before the call and are still queued.
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(ms), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    pumpEvents();
}

void Win32Platform::runEventLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) dispatch(msg);
}

int Win32Platform::screenWidth() { return GetSystemMetrics(SM_CXSCREEN); }

int Win32Platform::screenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

void Win32Platform::startProgram(const std::string& path) {
    std::wstring application = widen(path);
    std::wstring commandLine = L"\"" + application + L"\"";  // the path alone, quoted; writable as required
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    // With the system's own error mode, whatever ours is: the program handles "no disk" as it expects.
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE,
                        nullptr, nullptr, &startup, &process))
        throw Error("Cannot start program " + quoted(path) + ": " + systemMessage(GetLastError(), fileNameOf(path)));
    // Started by the foreground program, it may take the foreground itself; said outright, so that
    // it still may when its window comes up after we have gone.
    AllowSetForegroundWindow(process.dwProcessId);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

void Win32Platform::showTaskbar() {
    HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
    if (taskbar != nullptr) ShowWindow(taskbar, 1);
}

void Win32Platform::playSound(const std::string& path) {
    // Synchronous; the default sound when the file cannot be played. By the wide path, so that any
    // install folder name plays.
    playSoundFile(widen(path));
}

std::string Win32Platform::systemDirectory() {
    char buffer[260];
    UINT n = GetSystemDirectoryA(buffer, sizeof buffer);
    if (n == 0 || n >= sizeof buffer) return {};  // failed, or the name did not fit
    return fromAnsi(std::string(buffer, n));
}

double Win32Platform::secondsSinceMidnight() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now.wHour * 3600.0 + now.wMinute * 60.0 + now.wSecond + now.wMilliseconds / 1000.0;
}

void Win32Platform::endProcess(int exitCode) { ExitProcess(static_cast<UINT>(exitCode)); }

}  // namespace platform::win32
