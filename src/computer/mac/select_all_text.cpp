#include "computer/mac/select_all_text.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "computer/ffi/accessibility.h"
#include "computer/mac/tool_run.h"

namespace computer::mac {

namespace {

std::optional<std::int64_t> character_count(ffi::CfRef element) {
    ffi::AxResult<ffi::Cf> count = ffi::ax_copy_attribute(element, "AXNumberOfCharacters");
    if (!count) return std::nullopt;
    std::optional<double> n = ffi::cf_number_double(count->get());
    if (!n) return std::nullopt;
    if (std::isnan(*n)) return 0;
    constexpr double kLimit = 9.2233720368547758e18;  // 2^63
    if (*n >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (*n <= -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(*n);
}

}  // namespace

bool select_all_text(pid_t pid) {
    const ffi::Cf app = application_element(pid);
    ffi::AxResult<ffi::Cf> focused = ffi::ax_copy_attribute(app.get(), "AXFocusedUIElement");
    if (!focused || !*focused) return false;
    const ffi::CfRef element = focused->get();
    if (!is_settable(element, "AXSelectedTextRange")) return false;
    const std::optional<std::int64_t> n = character_count(element);
    if (!n) return false;
    const ffi::Cf whole = ffi::make_ax_range({.location = 0, .length = *n});
    return ffi::ax_set_attribute(element, "AXSelectedTextRange", whole.get()) == ffi::kAxSuccess;
}

}  // namespace computer::mac
