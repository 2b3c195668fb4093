// The part of a tool call that single actions and step batches share once the target
// application is known: telling the overlay what is being done, the `state_id` check,
// running one action tool with its on-screen highlight under the front check (typing and key
// lists asking the person's Stop between inputs), and the fresh state that answers it.
//
// A flow borrows everything from the call that made it and lives for that call only, on
// the request thread. The overlay and the highlight never fail a call: an absent label, a
// rectangle that cannot be had or a panel that does not show only leave the screen as it
// was. The highlight is hidden after the action whatever its outcome, without waiting.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/error.h"
#include "common/json_fwd.h"
#include "computer/mac/get_state.h"
#include "computer/mac/input_state.h"
#include "computer/mac/state_store.h"
#include "computer/request_context.h"
#include "computer/tool_arguments.h"
#include "computer/ui/overlay.h"
#include "computer/ui/stop_registry.h"

namespace computer {

// The pause between showing a target's outline and acting on it.
inline constexpr std::chrono::milliseconds kHighlightPause{200};
// The pause between the end of an action and the capture of the state that answers it.
inline constexpr std::chrono::milliseconds kSettlePause{350};

struct ToolFlow {
    mac::StateStore& store;
    const mac::TargetContext& target;
    const RequestContext& request;
    const ToolArguments& args;
    ui::StopRegistry& stops;
    ui::Overlay& overlay;
    const mac::CaptureSetup& capture;
    common::Clock& clock;
    mac::InputContext input;

    // Whether the person pressed Stop for this request's session and turn.
    bool stopped() const;

    // The overlay update for `tool` with `args`, its label after `prefix` (e.g. "2/3 ").
    void tell_overlay(std::string_view tool, const common::Json& args,
                      std::string_view prefix = {}) const;

    // A fresh state of the application, with the request's `window`, `screenshot` and
    // `max_elements`.
    common::Result<common::Json> fresh_state() const;

    // When `state_id` is given and is not the stored state of this application's current
    // process, the fresh state marked stale with `message`; nothing otherwise.
    std::optional<common::Result<common::Json>> stale_state(std::string_view message) const;

    // Runs one action tool with its own `args`: the target outlined for `pause` first (when
    // it has a rectangle), then tool execution under the front check.
    common::Result<std::string> run_action(std::string_view tool, const common::Json& args,
                                           std::chrono::milliseconds pause) const;
};

}  // namespace computer
