// Records each start as one line (the command line, UTF-8) in "intro-started.log", and the error
// mode it was started with (hexadecimal, "0" is the system's default) in "intro-error-mode.log",
// then exits. Before those, "intro-created.log" gets the moment the system created the process
// (Unix seconds, to the microsecond): when its starter started it, whatever its own start costs. The logs go to the folder named by INTRO_STANDIN_LOG_DIR, else beside this program.
// "--system-dir FILE" instead writes the Windows system folder to FILE, so tests read the
// value the launcher will see rather than guessing it; the launcher never passes arguments.
#include <windows.h>

#include <string>

namespace {

std::string toUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                   nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

std::wstring ownFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return L".\\";
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L".\\" : path.substr(0, slash + 1);
}

std::wstring logFolder() {
    wchar_t buffer[MAX_PATH * 2];
    DWORD n = GetEnvironmentVariableW(L"INTRO_STANDIN_LOG_DIR", buffer, MAX_PATH * 2);
    if (n == 0 || n >= MAX_PATH * 2) return ownFolder();
    std::wstring dir(buffer, n);
    if (dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
    return dir;
}

// Appends in one write so that two quick starts still leave two whole lines.
bool appendTo(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

bool writeSystemDir(const std::wstring& target) {
    wchar_t dir[MAX_PATH];
    UINT n = GetSystemDirectoryW(dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    DeleteFileW(target.c_str());
    return appendTo(target, toUtf8(std::wstring(dir, n)));
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv != nullptr && argc == 3 && std::wstring(argv[1]) == L"--system-dir") {
        bool ok = writeSystemDir(argv[2]);
        LocalFree(argv);
        return ok ? 0 : 1;
    }
    if (argv != nullptr) LocalFree(argv);
    FILETIME created, exited, kernel, user;
    if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
        // 100 ns units since 1601 to microseconds since 1970.
        const unsigned long long since1601 = (static_cast<unsigned long long>(created.dwHighDateTime) << 32) |
                                             created.dwLowDateTime;
        const unsigned long long micros = (since1601 - 116444736000000000ULL) / 10;
        char line[48];
        wsprintfA(line, "%lu.%06lu\n", static_cast<unsigned long>(micros / 1000000),
                  static_cast<unsigned long>(micros % 1000000));
        appendTo(logFolder() + L"intro-created.log", line);
    }
    char mode[16];
    wsprintfA(mode, "%x\n", GetErrorMode());
    const bool modeLogged = appendTo(logFolder() + L"intro-error-mode.log", mode);
    return appendTo(logFolder() + L"intro-started.log", toUtf8(GetCommandLineW()) + "\n") && modeLogged ? 0 : 1;
}
