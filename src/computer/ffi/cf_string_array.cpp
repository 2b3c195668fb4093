// Arrays of strings made with the platform-object calls alone, the same on every platform.
#include "computer/ffi/cf.h"

namespace computer::ffi {

Cf make_cf_string_array(const std::vector<std::string_view>& items) {
    std::vector<Cf> values;
    values.reserve(items.size());
    for (std::string_view item : items) values.push_back(make_cf_string(item));
    return make_cf_array(std::move(values));
}

}  // namespace computer::ffi
