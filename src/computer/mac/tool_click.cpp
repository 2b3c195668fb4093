/*
 * Reads the button, count and target of a click, then picks how to deliver it. In the background
 * an accessibility click that answers with a sentence ends the tool, an empty answer falls through
 * to `click_at`, and an error ends the tool through TRY. In the foreground accessibility is not
 * tried, and the application is brought to the front before the click is sent. The remaining
 * functions word the answer.
 */
#include "computer/mac/tool_click.h"

#include <optional>
#include <variant>

#include "common/json.h"
#include "computer/ffi/accessibility.h"
#include "computer/mac/ax_click.h"
#include "computer/mac/pointer_input.h"
#include "computer/mac/state_point_text.h"
#include "computer/mac/target.h"
#include "computer/mac/tool_args.h"
#include "computer/mac/tool_run.h"
#include "computer/mac/tree_text.h"

namespace computer::mac {

namespace {

// The element under the point and five ancestors at most.
constexpr int kElementsTriedAtPoint = 6;

// An unreadable role gives an empty string rather than an error, since the click it describes has
// already been done.
std::string role_of(ffi::CfRef element) {
    std::optional<std::string> role = ffi::copy_string_attr(element, "AXRole");
    return role ? role_name(*role, std::nullopt) : std::string();
}

// The accessibility click at a point: the element there handles it, or the nearest of its
// ancestors that does.
common::Result<std::optional<std::string>> ax_click_at_point(const ToolRun& run,
                                                             std::string_view button,
                                                             std::uint32_t count, ffi::Point at) {
    const ffi::Cf app = application_element(run.pid());
    ffi::AxResult<ffi::Cf> found =
        ffi::ax_element_at_position(app.get(), static_cast<float>(at.x), static_cast<float>(at.y));
    // A failed lookup or an empty spot is no error here: the empty answer sends the caller on to a
    // posted click.
    if (!found || !*found) return std::nullopt;
    ffi::Cf element = std::move(*found);
    // Try 1 is the element that was hit and try 6 its fifth ancestor; a parent that is missing or
    // can't be read ends the climb early.
    for (int tried = 1; tried <= kElementsTriedAtPoint; ++tried) {
        // An error leaves the whole function at once; only an empty answer moves on to the parent,
        // so an ancestor is never clicked after a child handled it.
        std::optional<std::string> sentence =
            TRY(ax_click(element.get(), button, count, run.input()));
        if (sentence) return at_point_sentence(*sentence, role_of(element.get()));
        ffi::AxResult<ffi::Cf> parent = ffi::ax_copy_attribute(element.get(), "AXParent");
        if (!parent || !*parent) break;
        element = std::move(*parent);
    }
    return std::nullopt;
}

common::Result<std::optional<std::string>> background_ax_click(const ToolRun& run,
                                                               const Target& target,
                                                               std::string_view button,
                                                               std::uint32_t count) {
    if (const auto* element = std::get_if<ElementTarget>(&target)) {
        return ax_click(element->element.get(), button, count, run.input());
    }
    return ax_click_at_point(run, button, count, std::get<PointTarget>(target).point);
}

}  // namespace

std::uint32_t click_count(const common::Json& args) {
    for (std::string_view name : {"count", "clicks"}) {
        // The first name present decides, even when its value is unusable: {"count": "x",
        // "clicks": 3} does not reach `clicks` but goes on to `double`, which is absent, and so
        // gives 1.
        if (tool_member(args, name) == nullptr) continue;
        if (std::optional<std::uint64_t> n = tool_count(args, name)) {
            return static_cast<std::uint32_t>(*n);
        }
        break;
    }
    return tool_bool(args, "double").value_or(false) ? 2 : 1;
}

std::string posted_click_sentence(bool foreground, std::string_view button, std::uint32_t count,
                                  ffi::Point at) {
    std::string out = foreground ? "foreground " : "background ";
    out.append(button).append(" click");
    if (count >= 2) out += " x" + std::to_string(count);
    out += " at (" + rounded_coordinate_text(at.x) + ", " + rounded_coordinate_text(at.y) +
           ") screen points";
    if (!foreground) out += "; if nothing changed, retry with foreground: true";
    return out;
}

std::string at_point_sentence(std::string_view sentence, std::string_view role) {
    return std::string(sentence) + " the " + std::string(role) + " at that point";
}

common::Result<std::string> computer_click(const ToolRun& run) {
    const std::string button = tool_string(run.args, "button").value_or("left");
    const std::uint32_t count = click_count(run.args);
    const Target target = TRY(resolve_target(run.call.store, run.call.context, run.args));
    if (run.foreground) {
        // A refusal returns from here, before any click is sent.
        TRY(run.bring_to_front());
    } else if (std::optional<std::string> done =
                   TRY(background_ax_click(run, target, button, count))) {
        return std::move(*done);
    }
    // Reached by foreground clicks and by background ones that accessibility did not handle. Both
    // kinds of target yield a point, so an element can be clicked with events too.
    const ffi::Point at = target_point(target);
    TRY(click_at(run.pid(), button, count, run.foreground, at, run.input()));
    return posted_click_sentence(run.foreground, button, count, at);
}

}  // namespace computer::mac
