#pragma once
// A call that may keep its caller waiting for a long time (a drive probe on a scratched disc or a
// disc spinning up), made off the window thread: the windows keep answering the system meanwhile,
// and the user's input is held back until it returns, so the flow goes on exactly where it would
// have after a call made in place.
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "platform/platform.h"

namespace platform {

// Returns what `call()` returns, or throws what it throws. `call` runs on another thread: it may
// touch no window, and whatever it captures it should capture by value.
template <class Result, class Call>
Result runAside(Platform& machine, Call call) {
    struct State {
        std::optional<Result> result;
        std::exception_ptr error;
        bool done = false;
    };
    // Shared with the thread: should the wait end first (the process ending), nothing it writes
    // to has gone.
    auto state = std::make_shared<State>();
    machine.startAside(
        [state, call = std::move(call)]() mutable {
            try {
                state->result.emplace(call());
            } catch (...) {
                state->error = std::current_exception();
            }
        },
        [state] { state->done = true; });
    if (!machine.waitHoldingInput(std::numeric_limits<double>::infinity(), [&state] { return state->done; }))
        throw Error("The program was closed while it waited for a drive");
    if (state->error) std::rethrow_exception(state->error);
    return std::move(*state->result);
}

}  // namespace platform
