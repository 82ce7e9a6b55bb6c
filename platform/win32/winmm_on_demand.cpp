// The multimedia library, and the audio stack it starts with it (msacm32, ole32, combase,
// rpcrt4), costs every start-up tens of milliseconds, yet only the click sound needs it. Its
// sound functions are therefore bound here, by their import names, to stand-ins that load the
// library at their first call: the callers keep calling them as declared, and the library stays
// out of the program's import table as long as nothing else of it is used.
#include <windows.h>
#include <mmsystem.h>

namespace {

FARPROC winmmFunction(const char* name) {
    static HMODULE winmm = LoadLibraryW(L"winmm.dll");
    return winmm != nullptr ? GetProcAddress(winmm, name) : nullptr;
}

template <class Function>
Function bound(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(winmmFunction(name)));
}

// What the library's own functions return when they cannot play: FALSE.
BOOL WINAPI playSoundA(LPCSTR sound, HMODULE module, DWORD flags) {
    static auto f = bound<BOOL(WINAPI*)(LPCSTR, HMODULE, DWORD)>("PlaySoundA");
    return f != nullptr && f(sound, module, flags);
}
BOOL WINAPI playSoundW(LPCWSTR sound, HMODULE module, DWORD flags) {
    static auto f = bound<BOOL(WINAPI*)(LPCWSTR, HMODULE, DWORD)>("PlaySoundW");
    return f != nullptr && f(sound, module, flags);
}
BOOL WINAPI sndPlaySoundA_(LPCSTR sound, UINT flags) {
    static auto f = bound<BOOL(WINAPI*)(LPCSTR, UINT)>("sndPlaySoundA");
    return f != nullptr && f(sound, flags);
}
BOOL WINAPI sndPlaySoundW_(LPCWSTR sound, UINT flags) {
    static auto f = bound<BOOL(WINAPI*)(LPCWSTR, UINT)>("sndPlaySoundW");
    return f != nullptr && f(sound, flags);
}

}  // namespace

// The import-table slots the declarations (dllimport) call through.
extern "C" {
BOOL(WINAPI* importPlaySoundA)(LPCSTR, HMODULE, DWORD) __asm__("__imp__PlaySoundA@12") = playSoundA;
BOOL(WINAPI* importPlaySoundW)(LPCWSTR, HMODULE, DWORD) __asm__("__imp__PlaySoundW@12") = playSoundW;
BOOL(WINAPI* importSndPlaySoundA)(LPCSTR, UINT) __asm__("__imp__sndPlaySoundA@8") = sndPlaySoundA_;
BOOL(WINAPI* importSndPlaySoundW)(LPCWSTR, UINT) __asm__("__imp__sndPlaySoundW@8") = sndPlaySoundW_;
}
