// display_mode WIDTHxHEIGHT
//   Switches the primary display to that resolution for the session (ChangeDisplaySettingsEx, not
//   saved), as a user does in the display settings; every program is told with WM_DISPLAYCHANGE.
//   Inside Wine's virtual desktop the desktop takes that size. Exit status 0 when the system took
//   it, 1 when it refused, 2 on bad arguments.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    unsigned width = 0, height = 0;
    if (argc != 2 || std::swscanf(argv[1], L"%ux%u", &width, &height) != 2 || width == 0 || height == 0) {
        std::fprintf(stderr, "usage: display_mode WIDTHxHEIGHT\n");
        return 2;
    }
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    const LONG result = ChangeDisplaySettingsExW(nullptr, &mode, nullptr, 0, nullptr);
    if (result != DISP_CHANGE_SUCCESSFUL) {
        std::fprintf(stderr, "display_mode: the system refused %ux%u (%ld)\n", width, height, result);
        return 1;
    }
    return 0;
}
