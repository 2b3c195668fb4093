#include "mcp/state_id_tag.h"

#include <random>

namespace mcp {

std::string new_child_tag() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device source;
    std::uint32_t bits = source();
    std::string tag(8, '0');
    for (char& digit : tag) {
        digit = kDigits[bits & 0xf];
        bits >>= 4;
    }
    return tag;
}

std::string tagged_state_id(std::string_view helper_id, std::string_view tag) {
    std::string id;
    id.reserve(helper_id.size() + 1 + tag.size());
    id.append(helper_id).append(".").append(tag);
    return id;
}

std::string helper_state_id(std::string_view handed_out, std::string_view tag) {
    if (handed_out.size() > tag.size() + 1 && handed_out.ends_with(tag) &&
        handed_out[handed_out.size() - tag.size() - 1] == '.') {
        return std::string(handed_out.substr(0, handed_out.size() - tag.size() - 1));
    }
    return std::string(handed_out);
}

}  // namespace mcp
