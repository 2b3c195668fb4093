// The accessibility interface: application and system-wide elements, attribute reads and
// writes, actions, hit testing, and the shared conversions built on them.
//
// Every call concerning an element is one message to the application that owns it and waits
// at most for that application's messaging timeout (see `ax_set_messaging_timeout`); an
// application that does not answer in time gives `kAxErrorCannotComplete`. An element whose
// user-interface object is gone gives `kAxErrorInvalidElement`; without Accessibility
// permission every call gives `kAxErrorApiDisabled`. Error codes are the platform's numbers.
//
// Elements are `Cf` objects; `cf_equal` on two elements is true when they denote the same
// user-interface object. All calls may be made from any thread; they block the caller.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "computer/ffi/cf.h"
#include "computer/ffi/geometry.h"

namespace computer::ffi {

// An accessibility error code; 0 is success.
using AxCode = std::int32_t;

inline constexpr AxCode kAxSuccess = 0;
inline constexpr AxCode kAxErrorFailure = -25200;
inline constexpr AxCode kAxErrorIllegalArgument = -25201;
inline constexpr AxCode kAxErrorInvalidElement = -25202;
inline constexpr AxCode kAxErrorCannotComplete = -25204;
inline constexpr AxCode kAxErrorAttributeUnsupported = -25205;
inline constexpr AxCode kAxErrorActionUnsupported = -25206;
inline constexpr AxCode kAxErrorNotImplemented = -25208;
inline constexpr AxCode kAxErrorApiDisabled = -25211;
inline constexpr AxCode kAxErrorNoValue = -25212;

template <typename T>
using AxResult = std::expected<T, AxCode>;

// Messaging timeouts the helper uses: every call, and the quick look of the window listing.
inline constexpr float kAxTimeoutSeconds = 3.0f;
inline constexpr float kAxListingTimeoutSeconds = 0.25f;

// Whether this process is trusted for Accessibility. With `prompt` the system may ask the
// person to grant it (what the prompt does is the system's business); the answer is the state
// at the time of the call.
bool ax_is_trusted(bool prompt);

// The element of the application with process id `pid`. Never null; calls on it fail with
// `kAxErrorInvalidElement` when no such application runs.
Cf ax_application_element(pid_t pid);

// The system-wide element; its "AXFocusedApplication" is the frontmost application.
Cf ax_system_wide_element();

// Sets how long calls to the application of `element` wait for an answer before they give
// `kAxErrorCannotComplete`. The setting belongs to that application's process and holds for
// every element of it, from this process, until set again.
AxCode ax_set_messaging_timeout(CfRef element, float seconds);

// How many calls made on this thread have found their application not answering in time,
// so far. A capture or action that met one fails as a timeout rather than answer with what
// it could read. Platforms whose calls report a timeout only through the call's own result
// (the Mac's framework, the simulated desktop) count none.
std::uint64_t ax_timeouts_on_this_thread();

// One attribute. Success always carries a value; an attribute without a value is
// `kAxErrorNoValue`.
AxResult<Cf> ax_copy_attribute(CfRef element, std::string_view attribute);

// Several attributes in one message: `names` is an array of strings; the answer is an array
// with one entry per name, in order. An attribute that could not be read is an accessibility
// value of type `AxValueType::error` holding its code (or a missing item).
AxResult<Cf> ax_copy_attributes(CfRef element, CfRef names);

AxCode ax_set_attribute(CfRef element, std::string_view attribute, CfRef value);
AxResult<bool> ax_is_attribute_settable(CfRef element, std::string_view attribute);
AxCode ax_perform_action(CfRef element, std::string_view action);
// The element's action names, an array of strings.
AxResult<Cf> ax_copy_action_names(CfRef element);

// The deepest element of the application of `app` under the screen point (x, y).
AxResult<Cf> ax_element_at_position(CfRef app, float x, float y);

// The process that owns `element`.
AxResult<pid_t> ax_element_pid(CfRef element);

// The window-server id of a window element. The id is meaningful only on success and when
// it is not 0.
AxResult<std::uint32_t> ax_window_id(CfRef window);

// --- accessibility values (points, sizes, ranges, error placeholders) ---

enum class AxValueType : std::uint32_t {
    none = 0,  // not an accessibility value
    point = 1,
    size = 2,
    rect = 3,
    range = 4,
    error = 5,  // placeholder for an attribute that could not be read
};

Cf make_ax_point(Point value);
Cf make_ax_size(Size value);
Cf make_ax_range(Range value);

AxValueType ax_value_type(CfRef value);
std::optional<Point> ax_value_point(CfRef value);
std::optional<Size> ax_value_size(CfRef value);
std::optional<Range> ax_value_range(CfRef value);
std::optional<Rect> ax_value_rect(CfRef value);
// The code held by an error placeholder.
std::optional<AxCode> ax_value_error(CfRef value);

// --- shared conversions ---
// Built on the calls above alone, so every platform shares them (accessibility_conversions.cpp,
// accessibility_error_text.cpp).

// The attribute `name` of `element` as text; absent when it cannot be read or is not a
// string.
std::optional<std::string> copy_string_attr(CfRef element, std::string_view name);

// The element's frame from "AXPosition" (a point) and "AXSize" (a size); absent unless both
// read.
std::optional<Rect> element_frame(CfRef element);

// What an accessibility failure means to the agent:
//   -25211 "permission_missing: accessibility"
//   -25204 "the app did not respond to accessibility (it may be busy)"
//   -25202 "stale_state: the element is gone"
//   other  "accessibility error {code}"
std::string ax_error_message(AxCode code);

}  // namespace computer::ffi
