// `computer_click`: a click on an element or at a screenshot point. In the background it is
// done through accessibility where the element (or, at a point, the element there or one of
// its five nearest ancestors) handles it, else posted to the process; in the foreground it
// is a real click after the person guard and activation. The rules below are the pure part
// of the tool. No state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/json_fwd.h"
#include "computer/ffi/geometry.h"

namespace computer::mac {

// How many clicks the agent asked for: `count`, else `clicks`, when the first of them that
// is present is a non-negative integer (low 32 bits); otherwise `double` gives 2, and
// anything else 1.
std::uint32_t click_count(const common::Json& args);

// "{mode} {button} click{ xN} at ({x}, {y}) screen points{hint}" for a click sent as events.
std::string posted_click_sentence(bool foreground, std::string_view button, std::uint32_t count,
                                  ffi::Point at);

// An accessibility click's sentence from the element at a point, naming the element's role
// as the tree text would without its subrole ("performed AXPress on the button at that
// point"); `role` is empty when it could not be read.
std::string at_point_sentence(std::string_view sentence, std::string_view role);

}  // namespace computer::mac
