#include "computer/mac/tool_type.h"

#include <chrono>
#include <optional>
#include <string_view>

#include "common/json.h"
#include "common/utf8.h"
#include "computer/ffi/accessibility.h"
#include "computer/ffi/quartz.h"
#include "computer/ffi/wording.h"
#include "computer/keys/parse.h"
#include "computer/mac/ax_click.h"
#include "computer/mac/input_stop.h"
#include "computer/mac/key_input.h"
#include "computer/mac/pointer_input.h"
#include "computer/mac/select_all_text.h"
#include "computer/mac/tool_args.h"
#include "computer/mac/tool_run.h"

namespace computer::mac {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kBeforeReturn{50};
constexpr milliseconds kAfterFocusClick{30};
constexpr milliseconds kAfterClear{20};

struct TypeRequest {
    std::string text;
    // As typed: Unicode scalar values, with U+FFFD for each byte sequence that is not UTF-8.
    std::size_t characters = 0;
    bool via_keys = false;
    bool clear = false;
    bool submit = false;
    // The numbered field (retained) and the centre of its frame, when known.
    ffi::Cf field;
    std::optional<ffi::Point> click_point;
};

common::Result<TypeRequest> read_request(const ToolRun& run) {
    TypeRequest request;
    std::optional<std::string> text = tool_string(run.args, "text");
    if (!text) return common::fail("`text` is required");
    request.characters = common::is_valid_utf8(*text)
                             ? common::scalar_count(*text)
                             : common::scalar_count(common::decode_lossy(*text));
    request.text = std::move(*text);
    request.via_keys = tool_string(run.args, "via") == "keys";
    request.clear = tool_bool(run.args, "clear").value_or(false);
    request.submit = tool_bool(run.args, "submit").value_or(false);
    if (std::optional<std::uint64_t> n = tool_count(run.args, "element")) {
        Elem elem = TRY(state_element(run.call.store, run.call.context, *n));
        std::optional<Rect> frame =
            elem.frame ? elem.frame : ffi::element_frame(elem.element.get());
        if (frame) {
            request.click_point =
                ffi::Point{frame->x + frame->width / 2, frame->y + frame->height / 2};
        }
        request.field = std::move(elem.element);
    }
    return request;
}

// The tool's error when a Stop ended the input after `typed` characters.
common::Error stopped_after(std::size_t typed, const TypeRequest& request) {
    return input_stopped(characters_typed(typed, request.characters));
}

// Presses one of the fixed key strings ("return", "delete", "cmd+a delete"); false when a
// Stop came before all of it was pressed.
common::Result<bool> press_keys(const ToolRun& run, std::string_view key_text, bool foreground) {
    if (!foreground && !ffi::can_post_to_pid()) {
        return common::fail(std::string(ffi::kBackgroundInputUnavailable));
    }
    const std::vector<keys::Combo> combos = TRY(keys::parse(key_text));
    return press_combos(run.pid(), combos, foreground, run.input(), run.stopped()) == combos.size();
}

common::Status focus(ffi::CfRef field, ffi::AxCode& code) {
    code = ffi::ax_set_attribute(field, "AXFocused", ffi::make_cf_bool(true).get());
    if (code == ffi::kAxErrorInvalidElement) return common::fail(std::string(kElementGone));
    return {};
}

// The field accessibility writes go to: the numbered one, focused, else the application's
// focused element.
common::Result<ffi::Cf> insertion_field(const ToolRun& run, const TypeRequest& request) {
    if (request.field) {
        ffi::AxCode ignored = ffi::kAxSuccess;
        TRY(focus(request.field.get(), ignored));
        return request.field;
    }
    ffi::AxResult<ffi::Cf> focused =
        ffi::ax_copy_attribute(application_element(run.pid()).get(), "AXFocusedUIElement");
    return focused ? std::move(*focused) : ffi::Cf();
}

// Writes the text through accessibility; false when the field does not take it that way.
bool write_text(const ToolRun& run, ffi::CfRef field, const TypeRequest& request) {
    const ffi::Cf text = ffi::make_cf_string(request.text);
    if (!request.clear) {
        if (!is_settable(field, "AXSelectedText")) return false;
        return ffi::ax_set_attribute(field, "AXSelectedText", text.get()) == ffi::kAxSuccess;
    }
    if (is_settable(field, "AXValue")) {
        return ffi::ax_set_attribute(field, "AXValue", text.get()) == ffi::kAxSuccess;
    }
    if (is_settable(field, "AXSelectedText") && select_all_text(run.pid())) {
        return ffi::ax_set_attribute(field, "AXSelectedText", text.get()) == ffi::kAxSuccess;
    }
    return false;
}

// The accessibility insertion: its sentence, or none when key events must do it.
common::Result<std::optional<std::string>> insert_by_accessibility(const ToolRun& run,
                                                                   const TypeRequest& request) {
    const ffi::Cf field = TRY(insertion_field(run, request));
    if (!field || !write_text(run, field.get(), request)) return std::nullopt;
    if (request.submit) {
        run.pause(kBeforeReturn);
        if (!TRY(press_keys(run, "return", false)))
            return common::fail(stopped_after(request.characters, request));
    }
    return inserted_sentence(request.clear, request.submit);
}

// Whether the field now has the keyboard focus, by its own word or the application's.
bool has_focus(const ToolRun& run, ffi::CfRef field) {
    ffi::AxResult<ffi::Cf> own = ffi::ax_copy_attribute(field, "AXFocused");
    if (own && ffi::cf_bool(std::move(*own)) == true) return true;
    ffi::AxResult<ffi::Cf> focused =
        ffi::ax_copy_attribute(application_element(run.pid()).get(), "AXFocusedUIElement");
    return focused && ffi::cf_equal(focused->get(), field);
}

// Focuses the numbered field before key events go to it; in the foreground a click at its
// centre does what focusing through accessibility did not.
common::Status focus_for_keys(const ToolRun& run, const TypeRequest& request) {
    if (!request.field) return {};
    ffi::AxCode code = ffi::kAxSuccess;
    TRY(focus(request.field.get(), code));
    const bool needs_click = code != ffi::kAxSuccess || !has_focus(run, request.field.get());
    if (needs_click && run.foreground && request.click_point) {
        TRY(click_at(run.pid(), "left", 1, true, *request.click_point, run.input()));
        run.pause(kAfterFocusClick);
    }
    return {};
}

// Empties the field; false when a Stop came first.
common::Result<bool> clear_for_keys(const ToolRun& run) {
    const bool selected = !run.foreground && select_all_text(run.pid());
    const bool cleared = TRY(selected ? press_keys(run, "delete", false)
                                      : press_keys(run, "cmd+a delete", run.foreground));
    if (cleared) run.pause(kAfterClear);
    return cleared;
}

common::Result<std::string> type_as_key_events(const ToolRun& run, const TypeRequest& request) {
    if (!run.foreground && !ffi::can_post_to_pid()) {
        return common::fail(std::string(ffi::kBackgroundInputUnavailable));
    }
    if (run.foreground) TRY(run.bring_to_front());
    TRY(focus_for_keys(run, request));
    if (request.clear && !TRY(clear_for_keys(run))) return common::fail(stopped_after(0, request));
    const std::size_t typed =
        type_text(run.pid(), request.text, run.foreground, run.input(), run.stopped());
    if (typed < request.characters) return common::fail(stopped_after(typed, request));
    if (request.submit) {
        run.pause(kBeforeReturn);
        if (!TRY(press_keys(run, "return", run.foreground)))
            return common::fail(stopped_after(typed, request));
    }
    return typed_sentence(request.clear, request.characters, request.submit, run.foreground);
}

}  // namespace

std::string inserted_sentence(bool clear, bool submit) {
    const std::string how = clear ? "replaced the text" : "inserted the text at the cursor";
    if (submit) return how + " (accessibility) and pressed return";
    return how + " (accessibility); if the app ignored it, retry with " +
           std::string(ffi::ignored_insertion_retry());
}

std::string typed_sentence(bool clear, std::size_t characters, bool submit, bool foreground) {
    std::string out = clear ? "cleared and " : "";
    out += "typed " + std::to_string(characters) + " characters as key events";
    if (submit) out += " and pressed return";
    if (foreground) out += " (foreground)";
    return out;
}

common::Result<std::string> computer_type(const ToolRun& run) {
    const TypeRequest request = TRY(read_request(run));
    if (!request.via_keys && !run.foreground) {
        if (std::optional<std::string> done = TRY(insert_by_accessibility(run, request))) {
            return std::move(*done);
        }
    }
    return type_as_key_events(run, request);
}

}  // namespace computer::mac
