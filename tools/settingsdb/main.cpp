// settingsdb: command-line access to settings databases for tests, demos and support staff.
#include <iostream>
#include <string>
#include <vector>

#include "build_constants.h"
#include "commands.h"
#include "console_chunk.h"

namespace {

// The commands, and --version: the release's version, as the version resource gives it.
int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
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
#include <streambuf>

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

// Standard output or errors, written at each flush. A console is given the text as UTF-16 through
// WriteConsoleW, which shows every character whatever the console's code page and leaves that code
// page as the user had it; a file or pipe gets the UTF-8 bytes, with Windows line ends.
class StandardStream final : public std::streambuf {
public:
    explicit StandardStream(DWORD which) : handle_(GetStdHandle(which)) {
        DWORD mode = 0;
        console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE && GetConsoleMode(handle_, &mode);
    }
    ~StandardStream() override { sync(); }

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) pending_.push_back(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        pending_.append(s, static_cast<std::size_t>(n));
        return n;
    }
    // Whole texts only: everything since the last flush, so no character is ever split.
    int sync() override {
        if (pending_.empty()) return 0;
        const bool written = console_ ? toConsole() : toFile();
        pending_.clear();
        return written ? 0 : -1;
    }

private:
    static constexpr std::size_t kChunk = 8192;  // UTF-16 units per WriteConsoleW call at most

    bool toConsole() {
        const std::wstring text = platform::win32::widen(pending_);
        for (std::size_t done = 0; done < text.size();) {
            DWORD n = 0;
            const auto chunk = static_cast<DWORD>(settingsdb::consoleChunk(std::wstring_view(text), done, kChunk));
            if (!WriteConsoleW(handle_, text.data() + done, chunk, &n, nullptr) || n == 0) return false;
            done += n;
        }
        return true;
    }

    bool toFile() {
        std::string bytes;
        bytes.reserve(pending_.size() + pending_.size() / 16);
        for (char c : pending_) {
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
    std::string pending_;
};

}  // namespace

int main() {
    StandardStream outText(STD_OUTPUT_HANDLE), errText(STD_ERROR_HANDLE);
    std::ostream out(&outText), err(&errText);
    err << std::unitbuf;  // each message as soon as it is complete
    const int code = runCommand(arguments(), out, err);
    out.flush();
    return code;
}
#else
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return runCommand(args, std::cout, std::cerr);
}
#endif
