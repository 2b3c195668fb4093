#include "sim/secure_text.h"

#include "common/utf8.h"

namespace sim {

bool is_secure_field(const Element& e) {
    return e.text("AXSubrole") == kSecureSubrole;
}

std::string secure_bullets(std::string_view text) {
    const std::size_t count = common::is_valid_utf8(text)
                                  ? common::scalar_count(text)
                                  : common::scalar_count(common::decode_lossy(text));
    std::string out;
    out.reserve(count * 3);
    for (std::size_t i = 0; i < count; ++i) out += "\u2022";
    return out;
}

}  // namespace sim
