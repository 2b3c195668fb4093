#include "computer/mac/walk_attributes.h"

#include <optional>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "common/utf8.h"
#include "computer/ffi/accessibility.h"

namespace computer::mac {

namespace {

// The reply's values, with the unreadable-attribute placeholder turned into a missing value.
class ReplyValues {
  public:
    explicit ReplyValues(ffi::CfRef reply) : items_(ffi::cf_array_items(reply)) {}

    ffi::CfRef operator[](WalkAttribute which) const {
        const auto index = static_cast<std::size_t>(which);
        if (index >= items_.size()) return nullptr;
        ffi::CfRef value = items_[index];
        if (value != nullptr && ffi::ax_value_type(value) == ffi::AxValueType::error) {
            return nullptr;
        }
        return value;
    }

  private:
    std::vector<ffi::CfRef> items_;
};

// Text that says something: absent when empty or only white space, kept untrimmed.
std::optional<std::string> telling_text(ffi::CfRef value) {
    if (value == nullptr) return std::nullopt;
    auto text = ffi::cf_string(value);
    if (!text || common::trim(*text).empty()) return std::nullopt;
    return text;
}

std::optional<std::string> value_text(ffi::CfRef value) {
    if (value == nullptr) return std::nullopt;
    if (auto text = ffi::cf_string(value)) return text;
    if (auto number = ffi::cf_number_double(value)) return common::number_text(*number);
    return std::nullopt;
}

std::optional<bool> boolean(ffi::CfRef value) {
    if (value == nullptr) return std::nullopt;
    return ffi::cf_bool(ffi::Cf::retain(value));
}

std::optional<Rect> frame_of(ffi::CfRef position, ffi::CfRef size) {
    if (position == nullptr || size == nullptr) return std::nullopt;
    auto point = ffi::ax_value_point(position);
    if (!point) return std::nullopt;
    auto extent = ffi::ax_value_size(size);
    if (!extent) return std::nullopt;
    return Rect{point->x, point->y, extent->width, extent->height};
}

}  // namespace

ffi::Cf make_walk_attribute_names() {
    return ffi::make_cf_string_array({kWalkAttributeNames.begin(), kWalkAttributeNames.end()});
}

WalkedElement read_walk_reply(ffi::CfRef reply, ffi::CfRef element, ffi::CfRef focused) {
    using A = WalkAttribute;
    const ReplyValues values(reply);
    WalkedElement out;
    ElementInfo& info = out.info;
    if (ffi::CfRef role = values[A::role]) info.role = ffi::cf_string(role).value_or("");
    if (ffi::CfRef subrole = values[A::subrole]) info.subrole = ffi::cf_string(subrole);
    info.title = telling_text(values[A::title]);
    info.description = telling_text(values[A::description]);
    info.value = value_text(values[A::value]);
    info.enabled = boolean(values[A::enabled]) != std::optional<bool>(false);
    info.focused = boolean(values[A::focused]) == std::optional<bool>(true) && focused != nullptr &&
                   ffi::cf_equal(focused, element);
    info.selected = boolean(values[A::selected]) == std::optional<bool>(true);
    info.frame = frame_of(values[A::position], values[A::size]);
    info.placeholder = telling_text(values[A::placeholder]);
    derive_label(info);
    out.children = values[A::children];
    return out;
}

}  // namespace computer::mac
