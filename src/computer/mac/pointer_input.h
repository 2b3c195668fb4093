// Mouse input as events: clicks, drags and scrolls at screen points, delivered in the
// foreground or to the target process (see deliver_event.h).
//
// In the foreground a click or scroll first passes the window hit test (hit_test.h) and a
// click moves the pointer to the point; in the background neither happens and the pointer
// stays where the person left it. A drag always runs in the foreground, both ends hit-tested
// first. A refusal (unknown button or direction, a failed hit test) comes before any event
// is sent. The fixed pauses (click 30 ms after the move, 20 ms between down and up, 40 ms
// after each up; drag 50 ms after the move, 16 ms after each of 12 steps) are behaviour.
// Each call makes its own event source. Request thread only; blocks for the pauses.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/error.h"
#include "computer/ffi/geometry.h"
#include "computer/ffi/quartz.h"
#include "computer/mac/input_state.h"

namespace computer::mac {

// A button by its exact name: "left", "right" or "middle".
struct MouseButtonEvents {
    ffi::MouseButton button;
    ffi::EventType down;
    ffi::EventType up;
};
std::optional<MouseButtonEvents> mouse_button_named(std::string_view name);

// The number of clicks sent for a requested count: 0 clicks once, more than 3 clicks three
// times.
std::uint32_t clicks_for_count(std::uint32_t count);

// Lines on the (vertical, horizontal) wheels for a direction by its exact name, "up",
// "down", "left" or "right", and a line count.
struct WheelLines {
    std::int32_t vertical = 0;
    std::int32_t horizontal = 0;
    bool operator==(const WheelLines&) const = default;
};
std::optional<WheelLines> wheel_lines(std::string_view direction, std::int32_t lines);

// The requested amount clamped to 1 ... 50 lines.
std::int32_t scroll_lines_for_amount(std::int32_t amount);

common::Status click_at(pid_t pid, std::string_view button, std::uint32_t count, bool foreground,
                        ffi::Point at, const InputContext& input = process_input());

// Left button, always in the foreground.
common::Status drag_between(pid_t pid, ffi::Point from, ffi::Point to,
                            const InputContext& input = process_input());

common::Status scroll_at(pid_t pid, std::string_view direction, std::int32_t amount,
                         bool foreground, ffi::Point at,
                         const InputContext& input = process_input());

}  // namespace computer::mac
