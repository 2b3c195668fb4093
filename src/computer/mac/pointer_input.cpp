/*
 * Turns click, drag and scroll requests into system mouse events and hands each one to
 * deliver_event. Every entry point settles its refusals first and only then begins to post, so a
 * failed call leaves no half-finished gesture behind. Mouse events go through post_mouse, while a
 * scroll builds its single event directly. Pauses are taken on the input context's clock.
 */
#include "computer/mac/pointer_input.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "computer/ffi/quartz.h"
#include "computer/mac/deliver_event.h"
#include "computer/mac/hit_test.h"

namespace computer::mac {

namespace {

using ffi::EventType;
using std::chrono::milliseconds;

constexpr milliseconds kAfterClickMove{30};
constexpr milliseconds kClickHold{20};
constexpr milliseconds kAfterClick{40};
constexpr milliseconds kAfterDragMove{50};
constexpr milliseconds kAfterDragStep{16};
constexpr int kDragSteps = 12;
constexpr std::uint32_t kMaxClicks = 3;
constexpr std::int32_t kMaxScrollLines = 50;

// `click_state` is the click's place in a series; moves and drags pass none and leave the event as
// it was created.
void post_mouse(ffi::CfRef source, EventType type, ffi::Point at, ffi::MouseButton button,
                std::optional<std::int64_t> click_state, pid_t pid, bool foreground,
                const InputContext& input) {
    ffi::Cf event = ffi::mouse_event_new(source, type, at, button);
    if (click_state) ffi::event_set_click_state(event.get(), *click_state);
    deliver_event(event.get(), pid, foreground, input);
}

}  // namespace

std::optional<MouseButtonEvents> mouse_button_named(std::string_view name) {
    if (name == "left")
        return MouseButtonEvents{0, EventType::left_mouse_down, EventType::left_mouse_up};
    if (name == "right") {
        return MouseButtonEvents{1, EventType::right_mouse_down, EventType::right_mouse_up};
    }
    if (name == "middle") {
        // The middle button has no event types of its own: it shares the "other" ones, and number
        // 2 tells it apart.
        return MouseButtonEvents{2, EventType::other_mouse_down, EventType::other_mouse_up};
    }
    return std::nullopt;
}

std::uint32_t clicks_for_count(std::uint32_t count) {
    // For example 0 gives 1, 2 stays 2 and 7 gives 3.
    return count == 0 ? 1 : std::min(count, kMaxClicks);
}

// Up and left are positive, down and right negative: "down" with 5 lines gives {-5, 0}. `lines`
// must be positive, since a negative count would turn the direction round; scroll_at clamps it
// first.
std::optional<WheelLines> wheel_lines(std::string_view direction, std::int32_t lines) {
    if (direction == "up") return WheelLines{lines, 0};
    if (direction == "down") return WheelLines{-lines, 0};
    if (direction == "left") return WheelLines{0, lines};
    if (direction == "right") return WheelLines{0, -lines};
    return std::nullopt;
}

std::int32_t scroll_lines_for_amount(std::int32_t amount) {
    return std::clamp(amount, 1, kMaxScrollLines);
}

common::Status click_at(pid_t pid, std::string_view button, std::uint32_t count, bool foreground,
                        ffi::Point at, const InputContext& input) {
    std::optional<MouseButtonEvents> events = mouse_button_named(button);
    if (!events) {
        return common::fail("button must be left, right or middle, not `" + std::string(button) +
                            "`");
    }
    // Background delivery depends on a system facility that may be absent; asking here turns that
    // into an error before any event exists.
    if (!foreground && !ffi::can_post_to_pid()) {
        return common::fail(std::string(ffi::kBackgroundInputUnavailable));
    }
    ffi::Cf source = ffi::event_source_new();
    if (foreground) {
        // Must come before the move: a refused point then leaves the pointer where it was.
        TRY(hit_test(pid, at));
        post_mouse(source.get(), EventType::mouse_moved, at, 0, std::nullopt, pid, true, input);
        input.clock.sleep_for(kAfterClickMove);
    }
    const std::uint32_t clicks = clicks_for_count(count);
    // `i` is also the click state, the same for down and up. That is how the receiver knows a
    // double click from two single ones: count 2 sends down 1, up 1, down 2, up 2.
    for (std::uint32_t i = 1; i <= clicks; ++i) {
        post_mouse(source.get(), events->down, at, events->button, i, pid, foreground, input);
        input.clock.sleep_for(kClickHold);
        post_mouse(source.get(), events->up, at, events->button, i, pid, foreground, input);
        input.clock.sleep_for(kAfterClick);
    }
    return {};
}

common::Status drag_between(pid_t pid, ffi::Point from, ffi::Point to, const InputContext& input) {
    // Both ends are tested before the button goes down; a refusal of `to` halfway would leave the
    // button held.
    TRY(hit_test(pid, from));
    TRY(hit_test(pid, to));
    ffi::Cf source = ffi::event_source_new();
    post_mouse(source.get(), EventType::mouse_moved, from, 0, std::nullopt, pid, true, input);
    input.clock.sleep_for(kAfterDragMove);
    post_mouse(source.get(), EventType::left_mouse_down, from, 0, std::nullopt, pid, true, input);
    // The path is cut into 12 equal parts so that the target sees movement rather than a jump:
    // from x 100 to x 220 the steps are 110, 120 ... 220.
    for (int i = 1; i <= kDragSteps; ++i) {
        const double f = static_cast<double>(i) / kDragSteps;
        // The last step is `to` itself, free of the rounding of from + (to - from).
        const ffi::Point step = i == kDragSteps ? to
                                                : ffi::Point{from.x + f * (to.x - from.x),
                                                             from.y + f * (to.y - from.y)};
        post_mouse(source.get(), EventType::left_mouse_dragged, step, 0, std::nullopt, pid, true,
                   input);
        input.clock.sleep_for(kAfterDragStep);
    }
    // Reached on every path after the button went down, as nothing in between returns. Keep it so:
    // an early return there would leave the button pressed.
    post_mouse(source.get(), EventType::left_mouse_up, to, 0, std::nullopt, pid, true, input);
    return {};
}

common::Status scroll_at(pid_t pid, std::string_view direction, std::int32_t amount,
                         bool foreground, ffi::Point at, const InputContext& input) {
    // The amount is clamped before the sign is applied, so a request of 0 or -4 still scrolls one
    // line the named way, and 200 scrolls 50.
    std::optional<WheelLines> lines = wheel_lines(direction, scroll_lines_for_amount(amount));
    if (!lines) {
        return common::fail("direction must be up, down, left or right, not `" +
                            std::string(direction) + "`");
    }
    if (!foreground && !ffi::can_post_to_pid()) {
        return common::fail(std::string(ffi::kBackgroundInputUnavailable));
    }
    if (foreground) TRY(hit_test(pid, at));
    ffi::Cf source = ffi::event_source_new();
    ffi::Cf event = ffi::scroll_event_new(source.get(), lines->vertical, lines->horizontal);
    // The scroll event is created without a point, so the target position is set on it here; no
    // pointer move is sent, even in the foreground.
    ffi::event_set_location(event.get(), at);
    deliver_event(event.get(), pid, foreground, input);
    return {};
}

}  // namespace computer::mac
