/*
 * Locks each access to the last post time and holds the process-wide state.
 */
#include "computer/mac/input_state.h"

namespace computer::mac {

void InputState::set_last_posted_at(common::Clock::Monotonic at) {
    std::lock_guard lock(posted_mutex_);
    last_posted_at_ = at;
}

std::optional<common::Clock::Monotonic> InputState::last_posted_at() const {
    std::lock_guard lock(posted_mutex_);
    return last_posted_at_;
}

InputContext process_input() {
    // Initialised once, on first use, even with concurrent callers.
    static InputState state;
    return InputContext{common::real_clock(), state};
}

}  // namespace computer::mac
