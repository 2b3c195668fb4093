/*
 * Synthesises key combinations and typed text as pairs of down and up events, each handed to
 * deliver_event and paced by the input clock. press_combos and type_text ask for a Stop before
 * each unit, not inside a pair, and return how many units they went through, including those whose
 * events deliver_event withheld.
 */
#include "computer/mac/key_input.h"

#include <chrono>

#include "common/utf8.h"
#include "computer/ffi/quartz.h"
#include "computer/mac/deliver_event.h"

namespace computer::mac {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kComboHold{15};
constexpr milliseconds kAfterCombo{30};
constexpr milliseconds kAfterCharacter{8};

}  // namespace

void press_combo(pid_t pid, std::uint64_t flags, std::uint16_t key_code, bool foreground,
                 const InputContext& input) {
    ffi::Cf source = ffi::event_source_new();
    ffi::Cf down = ffi::key_event_new(source.get(), key_code, true);
    ffi::event_set_flags(down.get(), flags);
    deliver_event(down.get(), pid, foreground, input);
    input.clock.sleep_for(kComboHold);
    ffi::Cf up = ffi::key_event_new(source.get(), key_code, false);
    ffi::event_set_flags(up.get(), flags);
    deliver_event(up.get(), pid, foreground, input);
    input.clock.sleep_for(kAfterCombo);
}

std::size_t press_combos(pid_t pid, const std::vector<keys::Combo>& combos, bool foreground,
                         const InputContext& input, const StopCheck& stopped) {
    std::size_t pressed = 0;
    for (const keys::Combo& combo : combos) {
        if (stop_seen(stopped)) break;
        press_combo(pid, combo.flags, combo.key_code, foreground, input);
        ++pressed;
    }
    return pressed;
}

std::u16string utf16_units(std::uint32_t scalar) {
    if (scalar < 0x10000) return std::u16string(1, static_cast<char16_t>(scalar));
    // U+1F600 leaves 0xF600 here; its upper bits 0x3D give 0xD83D and its low ten bits 0x200 give
    // 0xDE00.
    std::uint32_t above = scalar - 0x10000;
    return {static_cast<char16_t>(0xD800 + (above >> 10)),
            static_cast<char16_t>(0xDC00 + (above & 0x3FF))};
}

std::size_t type_text(pid_t pid, std::string_view text, bool foreground, const InputContext& input,
                      const StopCheck& stopped) {
    // Malformed input is decoded lossily first, so the loop steps through valid UTF-8 and counts
    // the scalars of the repaired text.
    const std::string valid =
        common::is_valid_utf8(text) ? std::string(text) : common::decode_lossy(text);
    ffi::Cf source = ffi::event_source_new();
    std::size_t typed = 0;
    for (std::size_t offset = 0; offset < valid.size(); ++typed) {
        // Leaving here skips the loop's increment, so the character not sent is not counted.
        if (stop_seen(stopped)) break;
        const std::u16string units = utf16_units(common::next_scalar(valid, offset));
        for (bool down : {true, false}) {
            // The key code is 0 for every character; the text travels as the attached UTF-16
            // units, which keeps a surrogate pair in one event.
            ffi::Cf event = ffi::key_event_new(source.get(), 0, down);
            ffi::event_set_unicode(event.get(), units);
            deliver_event(event.get(), pid, foreground, input);
        }
        input.clock.sleep_for(kAfterCharacter);
    }
    return typed;
}

}  // namespace computer::mac
