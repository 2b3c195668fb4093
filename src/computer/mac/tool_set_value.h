// `computer_set_value`: sets a numbered element's AXValue through accessibility, keeping
// numeric controls numeric: a string that reads as a number becomes one when the element's
// current value is a number, booleans become 1.0 and 0.0, and numbers are always sent as
// double-precision values. Accessibility only: `foreground` has no effect. The conversion is
// pure; no state.
#pragma once

#include <string>
#include <variant>

#include "common/error.h"
#include "common/json_fwd.h"

namespace computer::mac {

using NewValue = std::variant<double, std::string>;

// The value to set for the agent's `value`, given whether the current value is a number.
common::Result<NewValue> value_to_set(const common::Json& value, bool current_is_number);

}  // namespace computer::mac
