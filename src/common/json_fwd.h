// Forward declaration of the helper's JSON value, for headers that only pass values around.
// Source files that build or inspect values include "common/json.h".
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace common {
// Objects are sorted maps, so every object the helper writes has its keys in ascending
// byte order.
using Json = nlohmann::json;
}  // namespace common
