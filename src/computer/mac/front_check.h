// The front check around one tool call: when any of the call's foreground input was
// withheld because the target application lost the front, the call has failed, whatever it
// answered, and the agent is told to look again. `front_lost` is cleared before the call
// and read and cleared after it, so one call's loss never leaks into the next.
// Request thread only.
#pragma once

#include <string>
#include <type_traits>

#include "common/error.h"
#include "computer/mac/apps.h"
#include "computer/mac/input_state.h"

namespace computer::mac {

// The message for a call whose input stopped because `app_name` left the front.
std::string front_lost_message(const std::string& app_name);

// Runs `call` (which returns a `common::Result<T>` or `common::Status`) and returns its
// result, or the front-lost error in its place.
template <typename Call>
auto run_with_front_check(const AppInfo& app, Call&& call,
                          const InputContext& input = process_input())
    -> std::invoke_result_t<Call&> {
    input.state.clear_front_lost();
    auto result = call();
    if (input.state.take_front_lost()) return common::fail(front_lost_message(app.name));
    return result;
}

}  // namespace computer::mac
