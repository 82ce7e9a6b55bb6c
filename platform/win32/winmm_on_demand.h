#pragma once

namespace platform::win32 {

// Loads the multimedia library and readies the sound device on a thread of its own, so that the
// first click sound does not wait for them. The sound itself still plays when it is asked for.
void prepareSoundInBackground();

}  // namespace platform::win32
