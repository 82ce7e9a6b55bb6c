#pragma once
#include "platform/platform.h"

namespace app {

// The whole program on a given platform: Main (splash, launcher window), then the window event
// loop until the launcher window ends the process. Any error that escapes is reported once in a
// message box and the process ends with exit code 1. Returns the exit code if the loop returns.
int run(platform::Platform& platform);

}  // namespace app
