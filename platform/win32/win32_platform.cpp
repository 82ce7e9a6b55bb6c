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

// A picture file is read whole; one this large is no picture of the course.
constexpr LONGLONG kLargestPictureFile = 1LL << 30;

std::vector<std::uint8_t> readPictureFile(const std::string& path) {
    HANDLE file = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            throw Error("Cannot load picture " + quoted(path) + ": file not found");
        throw Error("Cannot load picture " + quoted(path) + ": " + systemMessage(code, fileNameOf(path)));
    }
    // Each failure says why where it happens: the system's last error means nothing after a
    // check of our own.
    std::vector<std::uint8_t> bytes;
    std::string why;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) {
        const DWORD code = GetLastError();
        why = systemMessage(code, fileNameOf(path));
    } else if (size.QuadPart >= kLargestPictureFile) {
        why = "the file is too large for a picture (" + std::to_string(size.QuadPart) + " bytes)";
    } else if (size.QuadPart > 0) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD got = 0;
        if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) {
            const DWORD code = GetLastError();
            why = systemMessage(code, fileNameOf(path));
        } else if (got != bytes.size())
            why = "the file ends after " + std::to_string(got) + " of its " + std::to_string(bytes.size()) + " bytes";
    }
    CloseHandle(file);
    if (!why.empty()) throw Error("Cannot load picture " + quoted(path) + ": " + why);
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

// What the user does with mouse, keyboard, pen or touch: held back while a slow call runs aside.
bool isUserInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) ||
           (message >= 0x0240 && message <= 0x0257);  // WM_TOUCH and the WM_POINTER messages
}

void dispatch(MSG& msg) {
    // Tab, Shift+Tab, Enter and Space move between and press the controls of windows that ask for it.
    HWND root = msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (root != nullptr && Win32Window::navigatesControls(root) && IsDialogMessageW(root, &msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

// A call made on a thread of its own, and what follows it on the window thread.
struct AsideCall {
    std::function<void()> work;
    std::function<void()> then;
    HWND comeBack = nullptr;
};

constexpr UINT kAsideDone = WM_APP + 1;

DWORD WINAPI runAsideCall(void* parameter) {
    auto* call = static_cast<AsideCall*>(parameter);
    try {
        call->work();
    } catch (...) {
        // The work says what failed through what it leaves for `then`; nothing may escape a thread.
    }
    PostMessageW(call->comeBack, kAsideDone, 0, reinterpret_cast<LPARAM>(call));
    return 0;
}

}  // namespace

// A message-only window: a call made aside posts itself back to it when done, and its `then` runs
// wherever the window thread takes messages, a message box's own loop included.
class AsideWindow final : private MessageTarget {
public:
    AsideWindow() {
        registerTargetClass(kClassName, 0, nullptr);
        hwnd_ = createTargetWindow(this, 0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, 0);
    }
    ~AsideWindow() override { destroyTargetWindow(hwnd_); }
    AsideWindow(const AsideWindow&) = delete;
    AsideWindow& operator=(const AsideWindow&) = delete;

    HWND hwnd() const { return hwnd_; }

private:
    static constexpr const wchar_t* kClassName = L"TavimoAside";

    LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != kAsideDone) return DefWindowProcW(hwnd, message, wParam, lParam);
        std::unique_ptr<AsideCall> call(reinterpret_cast<AsideCall*>(lParam));
        call->then();
        return 0;
    }

    HWND hwnd_ = nullptr;
};

Win32Platform::Win32Platform() {
    enablePerMonitorDpi();
    // Nothing here takes typed text, so the thread needs no input method: without one, giving a
    // button the keyboard focus does not start the input method's machinery for nothing.
    ImmDisableIME(0);
}

Win32Platform::~Win32Platform() = default;

Platform::NormalFileMatch Win32Platform::probeNormalFile(const std::string& path) {
    WIN32_FIND_DATAW found{};
    HANDLE search;
    DWORD code = ERROR_SUCCESS;
    {
        QuietDriveErrors quiet;
        search = FindFirstFileW(widen(path).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) code = GetLastError();  // before the error mode is put back
    }
    if (search == INVALID_HANDLE_VALUE) {
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_NO_MORE_FILES) return {};
        // An empty or unreadable drive is an answer the caller must see, not "no such file".
        return {{}, "Cannot read " + quoted(path) + ": " + systemMessage(code, fileNameOf(path))};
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
    return {name, {}};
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

bool Win32Platform::folderExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string Win32Platform::programFolder() {
    std::wstring file(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, file.data(), static_cast<DWORD>(file.size()));
        if (n == 0) return {};
        if (n < file.size()) {
            file.resize(n);
            break;
        }
        file.resize(file.size() * 2);  // cut short: a longer path
    }
    const std::size_t slash = file.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::string() : narrow(file.substr(0, slash + 1));
}

Picture Win32Platform::loadPicture(const std::string& path) {
    if (path.empty()) return nullptr;
    static canvas::PictureCache decoded;
    std::vector<std::uint8_t> bytes = readPictureFile(path);
    return decoded.decode(std::move(bytes), path);
}

void Win32Platform::prepareSound() { prepareSoundAhead(); }

std::unique_ptr<RandomAccessFile> Win32Platform::openFile(const std::string& path, FileAccess access) {
    return openNativeFile(path, access);
}

std::unique_ptr<Window> Win32Platform::createWindow(const WindowOptions& options) {
    return std::make_unique<Win32Window>(options);
}

MessageAnswer Win32Platform::messageBox(const Window* owner, const std::string& text, const std::string& caption,
                                        MessageIcon icon, MessageButtons buttons) {
    UINT flags = buttons == MessageButtons::RetryCancel ? MB_RETRYCANCEL : MB_OK;
    if (icon == MessageIcon::Stop) flags |= MB_ICONSTOP;
    if (icon == MessageIcon::Warning) flags |= MB_ICONWARNING;
    const int pressed = showMessageBox(owner != nullptr ? reinterpret_cast<HWND>(owner->handle()) : nullptr, widen(text),
                                       widen(caption), flags);
    switch (pressed) {
    case IDRETRY: return MessageAnswer::Retry;
    case IDOK: return MessageAnswer::Ok;
    default: return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
    }
}

void Win32Platform::startAside(std::function<void()> work, std::function<void()> then) {
    if (asideWindow_ == nullptr) asideWindow_ = std::make_unique<AsideWindow>();
    auto call = std::make_unique<AsideCall>(AsideCall{std::move(work), std::move(then), asideWindow_->hwnd()});
    // A small stack: the calls are a system call or two each.
    HANDLE thread = CreateThread(nullptr, 64 * 1024, runAsideCall, call.get(), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) {
        // No thread to be had: made here, as a plain call would be; it still comes back through
        // the window, like any other.
        runAsideCall(call.release());
        return;
    }
    call.release();  // the thread's now, then the window's
    CloseHandle(thread);
}

bool Win32Platform::waitHoldingInput(double maxSeconds, const std::function<bool()>& done) {
    const bool forever = !(maxSeconds < 1e9);
    const ULONGLONG limit = forever ? 0 : static_cast<ULONGLONG>(std::ceil(std::max(0.0, maxSeconds) * 1000.0));
    const ULONGLONG start = GetTickCount64();
    // A button held down when the wait began would never see its release, which is dropped.
    if (GetCapture() != nullptr) ReleaseCapture();
    for (;;) {
        if (done()) return true;
        DWORD wait = INFINITE;
        if (!forever) {
            const ULONGLONG elapsed = GetTickCount64() - start;
            if (elapsed >= limit) return false;
            wait = static_cast<DWORD>(limit - elapsed);
        }
        // Asleep until a message comes, so the system sees a thread that waits for input, never
        // one that does not answer.
        MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the event loop
                return done();
            }
            if (isUserInput(msg.message)) continue;  // dropped, not kept for later
            dispatch(msg);
            if (done()) return true;
        }
    }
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
                        nullptr, nullptr, &startup, &process)) {
        const DWORD code = GetLastError();  // read first: the message's own calls may set it
        throw Error("Cannot start program " + quoted(path) + ": " + systemMessage(code, fileNameOf(path)));
    }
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

void Win32Platform::endProcess(int exitCode) { exitProcess(static_cast<unsigned>(exitCode)); }

}  // namespace platform::win32
