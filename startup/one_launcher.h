#pragma once
// One launcher at a time in a user's session: pupils double-click twice.
#include <string>

#include "app/app_context.h"

namespace startup {

// The name a launcher of this build claims the session under: one per product and level.
std::string launcherInstanceName(const app::BuildConstants& constants);

// True when no other launcher of this build runs in the session. Otherwise brings the running one
// to the front, waiting a moment for it while it is still loading, and returns false; nothing else
// is touched. When it does not come up, the user is told it is on its way.
bool claimTheSession(app::AppContext& context);

inline constexpr const char* kAlreadyStartingMessage =
    "Tavimo is already starting. Please wait a moment for it to come up.";

}  // namespace startup
