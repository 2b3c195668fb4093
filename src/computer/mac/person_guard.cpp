/*
 * Holds a foreground action back until the machine's input has gone quiet, or until what was last
 * seen can be put down to this process. person_guard polls the two senses it is given against a
 * deadline fixed at entry. bind_person_guard packs the real senses and one request's identity into
 * a callable.
 */
#include "computer/mac/person_guard.h"

#include <chrono>
#include <cmath>

#include "computer/ffi/quartz.h"
#include "computer/ffi/wording.h"
#include "computer/ui/stop_registry.h"

namespace computer::mac {

namespace {

using std::chrono::duration;
using std::chrono::milliseconds;

constexpr double kIdleSeconds = 1.5;
constexpr double kOwnInputTolerance = 0.3;
constexpr std::chrono::seconds kWait{6};
constexpr milliseconds kPoll{200};

constexpr std::string_view kStopped = "stopped_by_user: the person pressed Stop on their screen";
// The 1.5s and 6s in this text are written by hand and must be changed together with kIdleSeconds
// and kWait.
std::string active_text() {
    return "person_active: the person is using " + std::string(ffi::this_machine()) +
           " (keyboard or mouse within the last 1.5s, for 6s); a foreground action would take "
           "their pointer and keyboard, so nothing was done. Do it in the background, try again "
           "later, or ask them";
}

// Whether the system's last input is the one this process posted last.
bool last_input_was_ours(double idle, const InputContext& input) {
    // The idle timer does not say who caused the input, so ages are compared: a post 1.0 s ago
    // with 1.1 s idle is ours, but 0.2 s idle means something newer came from elsewhere.
    std::optional<common::Clock::Monotonic> posted = input.state.last_posted_at();
    if (!posted) return false;
    const double ours = duration<double>(input.clock.now() - *posted).count();
    return std::abs(ours - idle) < kOwnInputTolerance;
}

}  // namespace

common::Status person_guard(const GuardSenses& senses, const InputContext& input) {
    const common::Clock::Monotonic deadline = input.clock.now() + kWait;
    for (;;) {
        if (senses.stopped()) return common::fail(std::string(kStopped));
        const double idle = senses.idle_seconds();
        if (idle >= kIdleSeconds || last_input_was_ours(idle, input)) return {};
        // Tested after the senses, so the person gets a last look at the deadline itself: with
        // instant looks, the one at 6000 ms can still pass.
        if (input.clock.now() >= deadline) return common::fail(active_text());
        input.clock.sleep_for(kPoll);
    }
}

PersonGuard bind_person_guard(std::string session, std::optional<std::string> turn) {
    // The strings are moved into the closure because the guard may run after this function has
    // returned; the inner senses can refer to them since they live only for one call.
    return [session = std::move(session), turn = std::move(turn)] {
        GuardSenses senses{[&] { return ui::is_stopped(session, turn); },
                           ffi::seconds_since_last_input};
        return person_guard(senses);
    };
}

}  // namespace computer::mac
