/*
 * Parses the key text into combinations and sends the list down one of two paths. The foreground
 * path checks the whole list first and hands it to `press_combos` in one call. The background path
 * walks the list itself, choosing accessibility or key events for each combination and noting
 * which was used for the closing sentence. Both paths report a Stop through the same error, with
 * the number of combinations finished.
 */
#include "computer/mac/tool_key.h"

#include <chrono>
#include <optional>

#include "common/json.h"
#include "computer/ffi/quartz.h"
#include "computer/keys/parse.h"
#include "computer/keys/system_shortcut.h"
#include "computer/mac/input_stop.h"
#include "computer/mac/key_input.h"
#include "computer/mac/menu_shortcut.h"
#include "computer/mac/select_all_text.h"
#include "computer/mac/tool_args.h"
#include "computer/mac/tool_run.h"

namespace computer::mac {

namespace {

constexpr std::uint16_t kKeyCodeA = 0;
constexpr std::chrono::milliseconds kAfterMenuPress{60};

common::Result<std::string> keys_argument(const common::Json& args) {
    const common::Json* value = tool_member(args, "keys");
    // `key` is read only when `keys` is absent; a `keys` of the wrong type fails even if `key`
    // holds a string.
    if (value == nullptr) value = tool_member(args, "key");
    if (value == nullptr || !value->is_string()) {
        return common::fail("`keys` is required, e.g. \"cmd+l\"");
    }
    return value->get<std::string>();
}

// A Stop seen before combination `pressed` + 1 of `combos`.
common::Error stopped_after(std::size_t pressed, const std::vector<keys::Combo>& combos) {
    return input_stopped(keys_pressed(pressed, combos.size()));
}

common::Result<std::string> press_in_foreground(const ToolRun& run, const std::string& key_text,
                                                const std::vector<keys::Combo>& combos) {
    // The whole list is tested before activation, so a system shortcut in the middle of it is
    // refused with nothing pressed.
    if (keys::is_system_shortcut(combos)) {
        return common::fail("system_shortcut: `" + key_text +
                            "` includes a shortcut the system acts on (switching apps, "
                            "Spotlight, Force Quit, Spaces); use computer_open_app to change apps");
    }
    TRY(run.bring_to_front());
    const std::size_t pressed = press_combos(run.pid(), combos, true, run.input(), run.stopped());
    // A short count means a Stop ended the list: 1 returned for 3 combinations is reported as 1 of
    // 3.
    if (pressed < combos.size()) return common::fail(stopped_after(pressed, combos));
    return "pressed " + key_text + " (foreground)";
}

// What accessibility did for one combination, or none when it must go out as key events.
std::optional<std::string> press_through_accessibility(const ToolRun& run,
                                                       const keys::Combo& combo) {
    // The flags must equal Command alone, so cmd+shift+a is not taken for Select All. If selecting
    // fails, cmd+a can still go on to the menu search below.
    if (combo.key_code == kKeyCodeA && combo.flags == keys::kFlagCommand &&
        select_all_text(run.pid())) {
        return "select all text";
    }
    // Here other modifiers may accompany Command, but a combination without a character skips the
    // menu search.
    if ((combo.flags & keys::kFlagCommand) != 0 && combo.key_char != keys::kNoKeyChar) {
        if (std::optional<std::string> title = press_menu_shortcut(run.pid(), combo)) {
            run.pause(kAfterMenuPress);
            return title;
        }
    }
    return std::nullopt;
}

common::Result<std::string> press_in_background(const ToolRun& run, const std::string& key_text,
                                                const std::vector<keys::Combo>& combos) {
    std::vector<std::string> done;
    bool sent_key_events = false;
    for (std::size_t pressed = 0; pressed < combos.size(); ++pressed) {
        // Asked before either way of pressing, so the index equals the number of combinations
        // finished: at index 2, two are done.
        if (stop_seen(run.stopped())) return common::fail(stopped_after(pressed, combos));
        const keys::Combo& combo = combos[pressed];
        if (std::optional<std::string> what = press_through_accessibility(run, combo)) {
            done.push_back(std::move(*what));
            continue;
        }
        // Tested only once a combination needs posting, so a list that accessibility handles
        // entirely works without it. Combinations before this one stay done.
        if (!ffi::can_post_to_pid()) {
            return common::fail(std::string(ffi::kBackgroundInputUnavailable));
        }
        press_combo(run.pid(), combo.flags, combo.key_code, false, run.input());
        sent_key_events = true;
    }
    return background_key_sentence(key_text, done, sent_key_events);
}

}  // namespace

// With "cmd+a", one entry "select all text" and no key events, this gives "pressed cmd+a (done in
// the background: select all text)".
std::string background_key_sentence(std::string_view key_text, const std::vector<std::string>& done,
                                    bool sent_key_events) {
    std::string out = "pressed " + std::string(key_text);
    if (!done.empty()) {
        out += " (done in the background: ";
        for (std::size_t i = 0; i < done.size(); ++i) {
            if (i > 0) out += ", ";
            out += done[i];
        }
        out += ")";
    }
    if (sent_key_events) {
        out +=
            "; key events went to the app in the background: if nothing changed, retry with "
            "foreground: true";
    }
    return out;
}

common::Result<std::string> computer_key(const ToolRun& run) {
    const std::string key_text = TRY(keys_argument(run.args));
    // Parsing covers the full text before either path starts, so a bad combination late in the
    // list fails with nothing pressed.
    const std::vector<keys::Combo> combos = TRY(keys::parse(key_text));
    if (run.foreground) return press_in_foreground(run, key_text, combos);
    return press_in_background(run, key_text, combos);
}

}  // namespace computer::mac
