// Input events, the on-screen window list and the Screen Recording permission.
//
// Events are made from an event source, adjusted with the `event_set_*` calls and then
// posted: at the HID tap they act like the person's own input (they move the pointer and go
// to the frontmost application); posted to a process id they reach only that application and
// move nothing. An event object may be adjusted only by the thread that made it, before it is
// posted. Points are screen points (origin top left of the primary display). All calls may be
// made from any thread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "computer/ffi/cf.h"
#include "computer/ffi/geometry.h"

namespace computer::ffi {

// Event types, the platform's numbers.
enum class EventType : std::uint32_t {
    left_mouse_down = 1,
    left_mouse_up = 2,
    right_mouse_down = 3,
    right_mouse_up = 4,
    mouse_moved = 5,
    left_mouse_dragged = 6,
    key_down = 10,
    key_up = 11,
    scroll_wheel = 22,
    other_mouse_down = 25,
    other_mouse_up = 26,
};

// Mouse buttons: 0 left, 1 right, 2 middle (the platform's numbers).
using MouseButton = std::uint32_t;

// Modifier flags carried by events, the platform's bits.
inline constexpr std::uint64_t kEventFlagShift = 0x20000;
inline constexpr std::uint64_t kEventFlagControl = 0x40000;
inline constexpr std::uint64_t kEventFlagOption = 0x80000;
inline constexpr std::uint64_t kEventFlagCommand = 0x100000;

// A source with the combined state of the system's input devices. One per action.
Cf event_source_new();

Cf mouse_event_new(CfRef source, EventType type, Point at, MouseButton button);
// Makes a mouse event count as the n-th click of a multi-click.
void event_set_click_state(CfRef event, std::int64_t n);

// A key-down (`down`) or key-up event for a virtual key code (0 when a Unicode string is
// attached).
Cf key_event_new(CfRef source, std::uint16_t key_code, bool down);
void event_set_flags(CfRef event, std::uint64_t flags);
// The one character (1 or 2 UTF-16 units) the key event types.
void event_set_unicode(CfRef event, std::u16string_view units);

// A scroll of whole lines on two wheels: vertical (positive = up), horizontal (positive =
// left).
Cf scroll_event_new(CfRef source, std::int32_t vertical_lines, std::int32_t horizontal_lines);
void event_set_location(CfRef event, Point at);

// Foreground delivery, as if the person had done it.
void post_event_hid(CfRef event);
// Background delivery to one process.
void post_event_to_pid(pid_t pid, CfRef event);
// Whether this desktop delivers events to one process at all. Where it does not, input that
// would have to be posted in the background fails with this message instead of reporting
// events that were never sent.
bool can_post_to_pid();
inline constexpr std::string_view kBackgroundInputUnavailable =
    "background input is not available on this desktop; retry with foreground: true";

// Seconds since the last input event of any kind reached the system, the person's and posted
// ones alike (this process's own included).
double seconds_since_last_input();

// Keys of the window dictionaries.
inline constexpr std::string_view kWindowNumber = "kCGWindowNumber";
inline constexpr std::string_view kWindowOwnerPid = "kCGWindowOwnerPID";
inline constexpr std::string_view kWindowOwnerName = "kCGWindowOwnerName";
inline constexpr std::string_view kWindowName = "kCGWindowName";
inline constexpr std::string_view kWindowLayer = "kCGWindowLayer";
inline constexpr std::string_view kWindowAlpha = "kCGWindowAlpha";
inline constexpr std::string_view kWindowBounds = "kCGWindowBounds";

// The on-screen windows, desktop elements excluded, front to back: an array of dictionaries
// with the keys above (numbers for the ids, pid, layer and alpha; a bounds dictionary for
// kCGWindowBounds; names only where the window has one). Null when the list is unavailable.
Cf copy_on_screen_windows();

// The rectangle of a kCGWindowBounds value; absent when it is not a bounds dictionary. Read
// with the platform-object calls alone, the same on every platform (window_bounds.cpp).
std::optional<Rect> rect_from_bounds(CfRef bounds);

// Whether Screen Recording is granted. Shows nothing to the person.
bool screen_capture_allowed();
// Asks the person for Screen Recording (the system may show its prompt); the answer is the
// state afterwards.
bool request_screen_capture();

}  // namespace computer::ffi
