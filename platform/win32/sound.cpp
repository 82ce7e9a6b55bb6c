// The multimedia library, and the audio stack it brings with it, costs every start-up tens of
// milliseconds, yet only the click sound needs it: it is loaded at the first sound, from the system
// folder alone, so that no file beside the launcher can stand in for it.
#include "platform/win32/sound.h"

#include <windows.h>
#include <mmsystem.h>

namespace platform::win32 {

void playSoundFile(const std::wstring& path) {
    using PlaySoundFunction = BOOL(WINAPI*)(LPCWSTR, HMODULE, DWORD);
    static const PlaySoundFunction play = [] {
        HMODULE winmm = LoadLibraryExW(L"winmm.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        FARPROC f = winmm != nullptr ? GetProcAddress(winmm, "PlaySoundW") : nullptr;
        return reinterpret_cast<PlaySoundFunction>(reinterpret_cast<void*>(f));
    }();
    if (play != nullptr) play(path.c_str(), nullptr, SND_FILENAME | SND_SYNC);
}

}  // namespace platform::win32
