// Tool execution: one action tool for one target application, answered with the sentence the
// agent reads next, or an error message. Every row of the table of tools (tools/tool_table.h)
// that runs as an action has its runner here, and the build checks that each has one.
//
// Background is the default: a tool acts through accessibility or posts events to the
// application's process alone, and its sentence says which path ran, with a retry hint
// where the application may have ignored it. With `foreground: true` (always for a drag)
// input goes through the person guard and the activation of the application first, then to
// the HID tap. Nothing is done, and no check is skipped, without Accessibility permission.
//
// Activation belongs to the applications module; a call hands it in as `activate`, which
// receives the application and the window element of its captured state (null without
// one). Every element retained or copied during a tool is released before it returns.
// Typing and key lists also ask the call's Stop check between characters and between
// combinations, and end on a Stop with how much went out (input_stop.h).
// Request thread only; blocks for the tools' pauses, the guard and activation.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/error.h"
#include "common/json_fwd.h"
#include "computer/ffi/cf.h"
#include "computer/mac/apps.h"
#include "computer/mac/input_state.h"
#include "computer/mac/input_stop.h"
#include "computer/mac/person_guard.h"
#include "computer/mac/state_store.h"

namespace computer::mac {

// Makes `app` the active application and `window` (may be null) its main window; reports
// nothing.
using ActivateApp = std::function<void(const AppInfo& app, ffi::CfRef window)>;

// What one tool call works with. The store and context must outlive the call.
struct ToolCall {
    const StateStore& store;
    const TargetContext& context;
    PersonGuard guard;
    ActivateApp activate;
    InputContext input = process_input();
    // The person's Stop for this request's session and turn; none: never stopped.
    StopCheck stopped = {};
};

// Runs the action tool named `tool` with its JSON `args`.
common::Result<std::string> execute_tool(const ToolCall& call, std::string_view tool,
                                         const common::Json& args);

}  // namespace computer::mac
