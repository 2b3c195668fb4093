// The windows that count as an application's windows on screen.
//
// A window counts when it is on layer 0, not fully transparent, at least 40 by 40 points,
// and carries a window number and an owner process id. `counted_windows` reads the
// window server's on-screen list (desktop elements excluded) front to back and keeps the
// windows that count; `count_window` is that rule on one window's facts, for testing apart
// from the desktop. Safe on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "computer/ffi/cf.h"
#include "computer/mac/rect.h"

namespace computer::mac {

struct CountedWindow {
    std::string owner_name;  // empty when the list gives none
    std::uint32_t number = 0;
    std::int32_t owner_pid = 0;

    bool operator==(const CountedWindow&) const = default;
};

// What one window-list entry says, each fact absent when missing or of the wrong type.
struct WindowFacts {
    std::optional<double> layer;
    std::optional<double> alpha;
    std::optional<Rect> bounds;
    std::optional<double> number;
    std::optional<double> owner_pid;
    std::optional<std::string> owner_name;
};

std::optional<CountedWindow> count_window(const WindowFacts& facts);

// A window number clamped to 0 .. 4294967295, then truncated toward zero; NaN gives 0.
std::uint32_t window_number_from(double value);
// A process id clamped to the signed 32-bit range, then truncated toward zero; NaN gives 0.
std::int32_t pid_from(double value);

// The counted on-screen windows, front to back; empty when the list is unavailable.
std::vector<CountedWindow> counted_windows();

// The counted windows of a window list (an array of window dictionaries, front to back).
// Entries of the wrong shape, and keys of the wrong type, make windows that do not count.
std::vector<CountedWindow> counted_windows_in(computer::ffi::CfRef list);

}  // namespace computer::mac
