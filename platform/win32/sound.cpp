// The multimedia library, and the audio stack it brings with it, costs every start-up tens of
// milliseconds and megabytes, yet only the click sound needs it: it is loaded on the way to a click
// (the pointer over a subject), on a thread of its own, or at the first sound, from the system
// folder alone, so that no file beside the launcher can stand in for it.
#include "platform/win32/sound.h"

#include <windows.h>
#include <mmsystem.h>

namespace platform::win32 {
namespace {

HMODULE loadMultimedia() { return LoadLibraryExW(L"winmm.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32); }

// Asking for the number of output devices makes the library find its audio driver and devices:
// most of what the first sound waited for.
DWORD WINAPI readyTheAudio(LPVOID) {
    HMODULE winmm = loadMultimedia();
    if (winmm == nullptr) return 0;
    using CountDevices = UINT(WINAPI*)();
    auto count = reinterpret_cast<CountDevices>(reinterpret_cast<void*>(GetProcAddress(winmm, "waveOutGetNumDevs")));
    if (count != nullptr) count();
    return 0;  // the library stays loaded, for the sound
}

}  // namespace

void prepareSoundAhead() {
    static bool started = false;
    if (started) return;
    started = true;
    // A small stack: two system calls.
    HANDLE thread = CreateThread(nullptr, 64 * 1024, readyTheAudio, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread != nullptr) CloseHandle(thread);
}

void playSoundFile(const std::wstring& path) {
    using PlaySoundFunction = BOOL(WINAPI*)(LPCWSTR, HMODULE, DWORD);
    static const PlaySoundFunction play = [] {
        HMODULE winmm = loadMultimedia();
        FARPROC f = winmm != nullptr ? GetProcAddress(winmm, "PlaySoundW") : nullptr;
        return reinterpret_cast<PlaySoundFunction>(reinterpret_cast<void*>(f));
    }();
    if (play != nullptr) play(path.c_str(), nullptr, SND_FILENAME | SND_SYNC);
}

}  // namespace platform::win32
