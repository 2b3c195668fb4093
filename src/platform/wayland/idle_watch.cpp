#include "platform/wayland/idle_watch.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include <kde-idle-client-protocol.h>
#include "platform/wayland/wayland_client.h"

namespace platform::wayland {

namespace {

using Clock = std::chrono::steady_clock;

// The compositor says "idle" this long after the last input; "resumed" at the next one.
constexpr std::uint32_t kIdleTimeoutMs = 1000;
// Input that the compositor reports this soon after the helper's own is the helper's.
constexpr auto kPacingWindow = std::chrono::milliseconds(600);

struct IdleState {
    std::mutex mutex;
    bool watching = false;
    bool person_active = false;  // resumed by the person, not idle again since
    Clock::time_point person_at{};
    Clock::time_point own_at{};
};

IdleState& state() {
    static IdleState* s = new IdleState;
    return *s;
}

void on_idle(void*, org_kde_kwin_idle_timeout*) {
    IdleState& s = state();
    std::lock_guard lock(s.mutex);
    // The last input of any kind was the timeout ago. It was the person's when they were
    // active, or when it came after the helper's own had passed: input while the seat is still
    // active from the helper's own sends no "resumed".
    const Clock::time_point last = Clock::now() - std::chrono::milliseconds(kIdleTimeoutMs);
    if (s.person_active || last - s.own_at >= kPacingWindow)
        s.person_at = std::max(s.person_at, last);
    s.person_active = false;
}

void on_resumed(void*, org_kde_kwin_idle_timeout*) {
    IdleState& s = state();
    std::lock_guard lock(s.mutex);
    const auto now = Clock::now();
    if (now - s.own_at < kPacingWindow) return;
    s.person_active = true;
    s.person_at = now;
}

const org_kde_kwin_idle_timeout_listener kListener = {on_idle, on_resumed};

// The watch's thread: its own connection, read for the process's life.
void watch(std::unique_ptr<WaylandClient> client) {
    org_kde_kwin_idle_timeout* timeout =
        org_kde_kwin_idle_get_idle_timeout(client->idle(), client->seat(), kIdleTimeoutMs);
    org_kde_kwin_idle_timeout_add_listener(timeout, &kListener, nullptr);
    while (wl_display_dispatch(client->display()) >= 0) {
    }
    IdleState& s = state();
    std::lock_guard lock(s.mutex);
    s.watching = false;
}

}  // namespace

void start_idle_watch() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto client = WaylandClient::connect();
        if (!client || !(*client)->idle() || !(*client)->seat()) return;
        {
            IdleState& s = state();
            std::lock_guard lock(s.mutex);
            s.watching = true;
        }
        std::thread(watch, std::move(*client)).detach();
    });
}

double seconds_since_person_input() {
    start_idle_watch();
    IdleState& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.watching || s.person_at == Clock::time_point()) return 1e9;
    // While the person is active the last input is within the timeout; the time since the
    // "resumed" is what is known for sure, and no more than the timeout when they go on.
    const double since = std::chrono::duration<double>(Clock::now() - s.person_at).count();
    if (s.person_active) return std::min(since, kIdleTimeoutMs / 1000.0);
    return since;
}

void note_own_input() {
    start_idle_watch();
    IdleState& s = state();
    std::lock_guard lock(s.mutex);
    s.own_at = Clock::now();
}

}  // namespace platform::wayland
