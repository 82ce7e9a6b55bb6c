// file_holder FILE RELEASE_FILE [SECONDS]
//   Opens FILE for reading and writing, sharing both reading and writing with others, as the
//   database engine of the course's subject programs keeps its database open; prints "held" once
//   it has it, then holds it until RELEASE_FILE exists (or SECONDS pass, 300 by default), closes
//   it and prints "released". Exit status 0; 1 when FILE cannot be opened; 2 on bad arguments.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: file_holder FILE RELEASE_FILE [SECONDS]\n");
        return 2;
    }
    const double seconds = argc == 4 ? std::wcstod(argv[3], nullptr) : 300.0;
    HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "file_holder: cannot open the file (error %lu)\n", GetLastError());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000.0);
    while (GetFileAttributesW(argv[2]) == INVALID_FILE_ATTRIBUTES && GetTickCount64() < deadline) Sleep(50);
    CloseHandle(file);
    std::printf("released\n");
    std::fflush(stdout);
    return 0;
}
