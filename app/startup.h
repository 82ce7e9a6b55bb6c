#pragma once
#include <memory>

#include "app/app_context.h"

namespace launcher { class FrmTavSci32; }

namespace app {

// Start-up: splash, launcher window loaded and shown behind it, splash closed.
// The launcher window is handed back through `launcherWindow`.
void Main(AppContext& context, std::unique_ptr<launcher::FrmTavSci32>& launcherWindow);

// Main, then the event loop, with every escaping error reported.
int run(AppContext& context);

}  // namespace app
