// What the overlay shows of one tool call while it runs: its activity label, with the text
// of the element it addresses, and the rectangle outlined on screen before it acts. The
// table of tools (tools/tool_table.h) says which label and which outline a tool has.
//
// None of these fails a call: an element that cannot be found or read only leaves the label
// without its text and the screen without an outline. Request thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/json_fwd.h"
#include "computer/ffi/geometry.h"
#include "computer/mac/state_store.h"

namespace computer {

// The text of the element numbered `element` in the tool's arguments, for the activity
// label: its title, description or value (the first that is not blank), shortened to 30
// characters. None for calls aimed at coordinates or at an element that cannot be found.
std::optional<std::string> target_description(const mac::StateStore& store,
                                              const mac::TargetContext& target,
                                              const common::Json& args);

// The rectangle outlined on screen before `tool` acts: the frame of its `element`, or the
// 28-point square around its `x`/`y` (for a drag, those of its "from"). None for tools
// without a target and for targets that cannot be found; failures only suppress the outline.
std::optional<ffi::Rect> target_rectangle(const mac::StateStore& store,
                                          const mac::TargetContext& target, std::string_view tool,
                                          const common::Json& args);

// The activity label of one call. Text typed into a secure field, or into a field whose kind
// cannot be read, stays off the screen: such a call is labelled as one without text.
std::optional<std::string> call_activity_label(const mac::StateStore& store,
                                               const mac::TargetContext& target,
                                               std::string_view tool,
                                               const std::optional<std::string>& description,
                                               const common::Json& args);

}  // namespace computer
