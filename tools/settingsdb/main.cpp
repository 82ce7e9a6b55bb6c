// settingsdb: command-line access to settings databases for tests, demos and support staff.
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

namespace {

std::string toUtf8(const wchar_t* w) {
    int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    s.resize(static_cast<std::size_t>(n - 1));
    return s;
}

// The narrow argv is in the ANSI code page; the wide command line carries every character.
std::vector<std::string> arguments() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 1; argv && i < argc; ++i) args.push_back(toUtf8(argv[i]));
    if (argv) LocalFree(argv);
    return args;
}

}  // namespace

int main() {
    SetConsoleOutputCP(CP_UTF8);
    return settingsdb::run(arguments(), std::cout, std::cerr);
}
#else
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return settingsdb::run(args, std::cout, std::cerr);
}
#endif
