// `computer_scroll`: a scroll at an element, a screenshot point or, without either, the
// centre of the captured window; posted to the process, or in the foreground after the
// person guard and activation. The pure part of the tool. No state.
#pragma once

#include <cstdint>

#include "common/json_fwd.h"

namespace computer::mac {

// The `amount` in lines: a JSON integer taken as a signed 32-bit number, else 3.
std::int32_t scroll_amount(const common::Json& args);

}  // namespace computer::mac
