/*
 * Clicks an element through accessibility instead of mouse events. `ax_click` reads the element's
 * action names, lets `ax_click_action` choose one and performs it; a single left click that no
 * action carried out is tried again as a selection. Returned text says what was done, an empty
 * optional means that no click was confirmed this way, and an error means the element is gone.
 */
#include "computer/mac/ax_click.h"

#include <algorithm>
#include <chrono>

#include "computer/ffi/accessibility.h"
#include "computer/mac/tool_run.h"

namespace computer::mac {

namespace {

// Listed by preference: an element offering both "AXOpen" and "AXPress" gets "AXPress".
constexpr std::string_view kLeftClickActions[] = {"AXPress", "AXConfirm", "AXPick", "AXOpen"};
constexpr std::chrono::milliseconds kBeforeSelectionReadBack{80};

bool single(std::string_view button, std::uint32_t count, std::string_view wanted) {
    return button == wanted && count == 1;
}

// A row, cell or tab that cannot be pressed is clicked by selecting it.
std::optional<std::string> select_instead(ffi::CfRef element, const InputContext& input) {
    if (!is_settable(element, "AXSelected")) return std::nullopt;
    (void)ffi::ax_set_attribute(element, "AXSelected", ffi::make_cf_bool(true).get());
    // The result of the write is ignored; the value read back after this pause decides, so an
    // attribute that did not change is not reported as a click. An element that was selected
    // beforehand also reads back as selected.
    input.clock.sleep_for(kBeforeSelectionReadBack);
    ffi::AxResult<ffi::Cf> selected = ffi::ax_copy_attribute(element, "AXSelected");
    if (selected && ffi::cf_bool(std::move(*selected)) == true) return "selected";
    return std::nullopt;
}

}  // namespace

ffi::AxResult<std::vector<std::string>> action_names(ffi::CfRef element) {
    ffi::Cf names = TRY(ffi::ax_copy_action_names(element));
    std::vector<std::string> out;
    for (ffi::CfRef name : ffi::cf_array_items(names.get())) {
        // Entries that are not strings are dropped without failing the whole list.
        if (std::optional<std::string> text = ffi::cf_string(name)) out.push_back(std::move(*text));
    }
    return out;
}

std::optional<std::string> ax_click_action(const std::vector<std::string>& actions,
                                           std::string_view button, std::uint32_t count) {
    auto offers = [&](std::string_view action) {
        return std::find(actions.begin(), actions.end(), action) != actions.end();
    };
    if (single(button, count, "left")) {
        for (std::string_view action : kLeftClickActions) {
            if (offers(action)) return std::string(action);
        }
    } else if (single(button, count, "right") && offers("AXShowMenu")) {
        return "AXShowMenu";
    }
    // Double clicks, other buttons and elements without a suitable action end here.
    return std::nullopt;
}

common::Result<std::optional<std::string>> ax_click(ffi::CfRef element, std::string_view button,
                                                    std::uint32_t count,
                                                    const InputContext& input) {
    ffi::AxResult<std::vector<std::string>> actions = action_names(element);
    // Only an invalid element stops the click. After other read errors the action list is taken as
    // empty, which still leaves selection open to a single left click.
    if (!actions && actions.error() == ffi::kAxErrorInvalidElement) {
        return common::fail(std::string(kElementGone));
    }
    const std::optional<std::string> action =
        ax_click_action(actions.value_or(std::vector<std::string>{}), button, count);
    if (action) {
        const ffi::AxCode code = ffi::ax_perform_action(element, *action);
        if (code == ffi::kAxSuccess) return "performed " + *action + " on";
        // Other failure codes fall through, so a left click whose action was refused still gets
        // the selection attempt, while a right click ends with the empty result.
        if (code == ffi::kAxErrorInvalidElement) return common::fail(std::string(kElementGone));
    }
    if (single(button, count, "left")) return select_instead(element, input);
    return std::nullopt;
}

}  // namespace computer::mac
