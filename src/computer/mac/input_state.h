// What input synthesis shares between one action and the next: whether a foreground event
// was withheld because the target left the front (`front_lost`), and when this process last
// posted a foreground event (`last_posted_at`, which the person guard reads to recognise
// its own input), beside the clock that paces and stamps the events.
//
// The product uses one process-wide `InputState` on the real clock (`process_input()`);
// tests give their own. `front_lost` is atomic; `last_posted_at` sits behind a mutex that
// is held only to copy or set it, so the request thread may post while another thread
// reads it.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>

#include "common/clock.h"

namespace computer::mac {

class InputState {
  public:
    // Set when a foreground event was dropped; stays set until taken.
    void mark_front_lost() { front_lost_.exchange(true); }
    void clear_front_lost() { front_lost_.exchange(false); }
    bool front_lost() const { return front_lost_.load(); }
    // Reads and clears it in one step.
    bool take_front_lost() { return front_lost_.exchange(false); }

    void set_last_posted_at(common::Clock::Monotonic at);
    std::optional<common::Clock::Monotonic> last_posted_at() const;

  private:
    std::atomic<bool> front_lost_{false};
    mutable std::mutex posted_mutex_;
    std::optional<common::Clock::Monotonic> last_posted_at_;
};

// The clock and the shared state that synthesis, the guard and the front check use.
struct InputContext {
    common::Clock& clock;
    InputState& state;
};

// The process's: the real clock and the one process-wide state.
InputContext process_input();

}  // namespace computer::mac
