// The helper's link to the simulated desktop: one request, one answer, per platform call.
//
// Every thread has its own connection (made on first use), so a call that waits for a slow
// application never holds up another thread. Where the desktop is:
//   1. a desktop given to `use_in_process_desktop` (benchmarks of the helper's own cost and
//      tests): requests are handed to it directly, in this process;
//   2. else the socket named by KOV_SIM_SOCKET;
//   3. else an embedded desktop with the default scene, started in this process on a private
//      socket whose path is then put into KOV_SIM_SOCKET, so child processes reach it too.
// `call` waits at most `timeout` for the answer; a desktop that cannot be reached or does
// not answer in time gives `Reply::unreachable` or `Reply::timeout`. Safe on any thread.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "common/json.h"

namespace sim {
class Desktop;
}

namespace platform::sim {

struct Reply {
    enum class Kind { value, ax_error, error, timeout, unreachable };
    Kind kind = Kind::unreachable;
    common::Json value;      // Kind::value
    std::string value_text;  // Kind::value from `call_for_text`, in place of `value`
    std::int32_t ax = 0;     // Kind::ax_error
    std::string error;       // Kind::error

    bool ok() const { return kind == Kind::value; }
};

using Seconds = std::chrono::duration<double>;

// How long calls that are not accessibility messages wait for the desktop.
inline constexpr Seconds kDesktopTimeout{10.0};

// One round trip; `request` holds "op" and its members (the link adds the "id").
Reply call(common::Json request, Seconds timeout = kDesktopTimeout);

// As `call`, for a request already written as JSON members without braces or "id"
// ("\"op\":\"ax.get\",\"attr\":\"AXRole\""), so hot calls skip building a JSON value.
Reply call_members(const std::string& members, Seconds timeout = kDesktopTimeout);

// As `call_members`, for a large answer its caller converts straight from text: the value is
// left as its JSON text in `Reply::value_text` (checked as the JSON reader checks it) and
// `Reply::value` stays null.
Reply call_for_text(const std::string& members, Seconds timeout = kDesktopTimeout);

// Sends every later call of this process to `desktop` (not owned; it must outlive its use),
// or back to the socket when null. Threads' open connections are replaced on their next call.
void use_in_process_desktop(::sim::Desktop* desktop);

// Makes sure a desktop is reachable: starts the embedded one if needed and sets
// KOV_SIM_SOCKET. Called early at start-up, before other threads run; later calls do
// nothing.
void ensure_desktop();

// Starts a thread that receives this process's desktop events (clicks on its panels) and
// hands each event line to `on_event`. Called once; later calls do nothing.
void listen_for_events(void (*on_event)(const common::Json& event));

}  // namespace platform::sim
