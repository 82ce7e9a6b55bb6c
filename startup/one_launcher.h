#pragma once
// One launcher at a time in a user's session: pupils double-click twice.
#include <string>

#include "app/app_context.h"

namespace startup {

// The name a launcher of this build claims the session under: one per product and level.
std::string launcherInstanceName(const app::BuildConstants& constants);

// True when no other launcher of this build runs in the session. Otherwise brings the running one
// to the front and returns false; nothing else is touched.
bool claimTheSession(app::AppContext& context);

}  // namespace startup
