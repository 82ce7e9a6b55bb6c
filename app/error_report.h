#pragma once
// The one place where an error that nothing handles ends the process: a message box that names
// what failed, then exit code 1. Never an unhandled exception, never a crash.
#include <exception>
#include <functional>
#include <string>

#include "platform/platform.h"

namespace app {

inline constexpr int kExitFailure = 1;

// The message is owned by `owner`, the window the user works with; null before it exists.
[[noreturn]] void reportFatalError(platform::Platform& platform, const platform::Window* owner,
                                   const std::string& what);

// Runs `action`; any error it raises goes to reportFatalError. The end of the process
// (platform::ProcessExit) passes through.
void runGuarded(platform::Platform& platform, const platform::Window* owner, const std::function<void()>& action);

// Wraps an event handler of `owner` so that every error it raises is reported over it.
std::function<void()> guardedHandler(platform::Platform& platform, const platform::Window& owner,
                                     std::function<void()> handler);

}  // namespace app
