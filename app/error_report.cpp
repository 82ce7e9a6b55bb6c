#include "app/error_report.h"

#include <cstdlib>

#include "app/app_title.h"

namespace app {

void reportFatalError(platform::Platform& platform, const platform::Window* owner, const std::string& what) {
    try {
        platform.messageBox(owner, what, kAppTitle, platform::MessageIcon::Stop);
    } catch (const std::exception&) {
        // Nothing more can be told; the exit code still says it failed.
    }
    platform.endProcess(kExitFailure);
    std::abort();  // endProcess never returns; this only tells the compiler so
}

void runGuarded(platform::Platform& platform, const platform::Window* owner, const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::ProcessExit&) {
        throw;
    } catch (const std::bad_alloc&) {
        reportFatalError(platform, owner, "Out of memory");
    } catch (const std::exception& e) {
        reportFatalError(platform, owner, e.what());
    } catch (...) {
        reportFatalError(platform, owner, "Unexpected internal error");
    }
}

std::function<void()> guardedHandler(platform::Platform& platform, const platform::Window& owner,
                                     std::function<void()> handler) {
    return [&platform, &owner, handler = std::move(handler)] { runGuarded(platform, &owner, handler); };
}

}  // namespace app
