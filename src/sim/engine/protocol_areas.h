// The engine's protocol areas. Each answers the requests whose "op" is in its table and
// gives nothing for any other op; `Engine::dispatch` asks them in turn.
//
// The accessibility and panel areas own every op of their prefix ("ax.", "panel."): their
// common checks (permission, element reference, hung application; the caller's panel) come
// first, so an unknown op there still gets those answers before "unknown request".
#pragma once

#include <optional>
#include <string_view>

#include "sim/desktop.h"
#include "sim/engine/answer.h"
#include "sim/engine/engine.h"

namespace sim {

// The person's verbs and the stand-in tools' calls (control_verbs.cpp).
std::optional<Answer> control_verb(Engine& engine, std::string_view op, const Json& request,
                                   const Caller& caller);
// Accessibility: "ax." (ax_calls.cpp).
std::optional<Answer> ax_call(Engine& engine, std::string_view op, const Json& request,
                              const Caller& caller);
// The window server and AppKit: "cg.", "ns.", processes, the desktop's root (appkit_calls.cpp).
std::optional<Answer> appkit_call(Engine& engine, std::string_view op, const Json& request,
                                  const Caller& caller);
// Panels of client processes: "panel." (panel_calls.cpp).
std::optional<Answer> panel_call(Engine& engine, std::string_view op, const Json& request,
                                 const Caller& caller);
// The log of clients' reads: answers "reads" and notes every read call while the log is
// on, leaving the call to its own area (read_calls.cpp).
std::optional<Answer> read_call(Engine& engine, std::string_view op, const Json& request,
                                const Caller& caller);
// Posting input events: "cg.post" (input_events.cpp).
std::optional<Answer> input_call(Engine& engine, std::string_view op, const Json& request,
                                 const Caller& caller);

}  // namespace sim
