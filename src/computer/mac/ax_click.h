// The accessibility click: a click on an element done as an accessibility action, so that
// nothing moves and no event is posted.
//
// A single left click performs the first the element offers of AXPress, AXConfirm, AXPick
// and AXOpen (in that order of preference, whatever the order of the element's own list);
// without one, or when it fails, an element whose AXSelected can be set is selected and read
// back 80 ms later. A single right click performs AXShowMenu. Every other click is not
// handled here, and neither is a click the element offers nothing for: the caller posts it
// as events. An element found gone is the `stale_state:` error. Request thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "computer/ffi/accessibility.h"
#include "computer/ffi/cf.h"
#include "computer/mac/input_state.h"

namespace computer::mac {

inline constexpr std::string_view kElementGone = "stale_state: the element is gone";

// The action a click chooses from the element's action names; none when it has none for it.
std::optional<std::string> ax_click_action(const std::vector<std::string>& actions,
                                           std::string_view button, std::uint32_t count);

// The sentence of a handled click ("performed AXPress on", "selected"), or none when the
// click was not handled.
common::Result<std::optional<std::string>> ax_click(ffi::CfRef element, std::string_view button,
                                                    std::uint32_t count,
                                                    const InputContext& input = process_input());

// The element's action names; `kAxErrorInvalidElement` and the other failures as codes.
ffi::AxResult<std::vector<std::string>> action_names(ffi::CfRef element);

}  // namespace computer::mac
