#pragma once
#include <string>

namespace platform::win32 {

// Plays a sound file to its end, or the system's default sound when it cannot be played.
void playSoundFile(const std::wstring& path);

}  // namespace platform::win32
