// What the tree walk learns about one accessibility element, in the form the tree text
// renders it (`element_line` in computer/mac/tree_text.h).
//
// The walk fills one `ElementInfo` per fetched element from its attribute reply. Texts are
// UTF-8 as the platform gave them; the renderer copes with any bytes. The element's
// children stay with the walk (it owns the reply they came in), so this struct holds no
// platform reference and can be built freely in tests. A plain value; no threading rule.
#pragma once

#include <optional>
#include <string>

#include "computer/mac/rect.h"

namespace computer::mac {

struct ElementInfo {
    // AXRole as text; empty when missing.
    std::string role;
    std::optional<std::string> subrole;
    // AXTitle, absent when empty or only white space; kept untrimmed.
    std::optional<std::string> title;
    // AXDescription, same rule as `title`.
    std::optional<std::string> description;
    // AXValue: a string unchanged (possibly empty), a number as `common::number_text`,
    // anything else absent.
    std::optional<std::string> value;
    // False only when AXEnabled is a boolean false.
    bool enabled = true;
    // AXFocused is true and the element is the application's focused element.
    bool focused = false;
    bool selected = false;
    // AXPosition and AXSize; absent unless both were read.
    std::optional<Rect> frame;
    // AXPlaceholderValue, same rule as `title`.
    std::optional<std::string> placeholder;
    // `title` if present, else `description`; always absent for AXStaticText.
    std::optional<std::string> label;
    // The role is AXStaticText.
    bool static_text = false;
};

// Sets the fields that follow from the others: `static_text` from `role`, and `label` from
// `title`, else `description`, never for static text. The walk calls it once the attribute
// fields are filled.
inline void derive_label(ElementInfo& info) {
    info.static_text = info.role == "AXStaticText";
    if (info.static_text) {
        info.label.reset();
    } else {
        info.label = info.title ? info.title : info.description;
    }
}

}  // namespace computer::mac
