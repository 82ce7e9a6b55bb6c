#pragma once
#include <string>

namespace platform::win32 {

// Plays a sound file to its end, or the system's default sound when it cannot be played.
void playSoundFile(const std::wstring& path);

// Loads the multimedia library and readies the audio devices on a thread of its own, once, so that
// the first sound finds them ready. Plays nothing.
void prepareSoundAhead();

}  // namespace platform::win32
