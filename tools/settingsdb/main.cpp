// settingsdb: command-line access to settings databases for tests, demos and support staff.
#include <string>
#include <string_view>
#include <vector>

#include "build_constants.h"
#include "commands.h"
#include "console_chunk.h"

namespace {

// The commands, and --version: the release's version, as the version resource gives it.
int runCommand(const std::vector<std::string>& args, settingsdb::TextSink& out, settingsdb::TextSink& err) {
    if (args.size() == 1 && args[0] == "--version") {
        out << "settingsdb " << build::kVersion << "\n";
        return 0;
    }
    return settingsdb::run(args, out, err);
}

}  // namespace

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include <algorithm>

#include "platform/win32/text.h"

namespace {

// The narrow argv is in the ANSI code page; the wide command line carries every character.
std::vector<std::string> arguments() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 1; argv && i < argc; ++i) args.push_back(platform::win32::narrow(argv[i]));
    if (argv) LocalFree(argv);
    return args;
}

// Standard output or errors. A console is given the text as UTF-16 through WriteConsoleW, which
// shows every character whatever the console's code page and leaves that code page as the user had
// it; a file or pipe gets the UTF-8 bytes, with Windows line ends.
class StandardStream {
public:
    explicit StandardStream(DWORD which) : handle_(GetStdHandle(which)) {
        DWORD mode = 0;
        console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE && GetConsoleMode(handle_, &mode);
    }

    bool write(std::string_view text) const { return console_ ? toConsole(text) : toFile(text); }

private:
    static constexpr std::size_t kChunk = 8192;  // UTF-16 units per WriteConsoleW call at most

    bool toConsole(std::string_view utf8) const {
        const std::wstring text = platform::win32::widen(std::string(utf8));
        for (std::size_t done = 0; done < text.size();) {
            DWORD n = 0;
            const auto chunk = static_cast<DWORD>(settingsdb::consoleChunk(std::wstring_view(text), done, kChunk));
            if (!WriteConsoleW(handle_, text.data() + done, chunk, &n, nullptr) || n == 0) return false;
            done += n;
        }
        return true;
    }

    bool toFile(std::string_view text) const {
        std::string bytes;
        bytes.reserve(text.size() + text.size() / 16);
        for (char c : text) {
            if (c == '\n') bytes.push_back('\r');
            bytes.push_back(c);
        }
        for (std::size_t done = 0; done < bytes.size();) {
            DWORD n = 0;
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
            if (!WriteFile(handle_, bytes.data() + done, chunk, &n, nullptr) || n == 0) return false;
            done += n;
        }
        return true;
    }

    HANDLE handle_;
    bool console_ = false;
};

}  // namespace

int main() {
    const StandardStream outStream(STD_OUTPUT_HANDLE), errStream(STD_ERROR_HANDLE);
    settingsdb::TextSink out([&](std::string_view text) { return outStream.write(text); }, false);
    settingsdb::TextSink err([&](std::string_view text) { return errStream.write(text); }, true);
    return runCommand(arguments(), out, err);  // what is left goes out as the sinks end
}
#else
#include <cerrno>
#include <unistd.h>

namespace {

// All of `text` to the file descriptor, or false with errno saying why.
bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    settingsdb::TextSink out([](std::string_view text) { return writeAll(STDOUT_FILENO, text); }, false);
    settingsdb::TextSink err([](std::string_view text) { return writeAll(STDERR_FILENO, text); }, true);
    return runCommand(args, out, err);  // what is left goes out as the sinks end
}
#endif
