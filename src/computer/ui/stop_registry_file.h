// The on-disk form of the Stop registry, "computer-stops.json" in the configuration home:
// one compact JSON object from session to {"turn": string or null, "at": seconds}.
//
// Reading is strict: anything but a well-formed registry (a duplicated "at" or "turn", a
// missing or negative or fractional "at", trailing text, another shape) reads as no registry
// at all, and the caller starts empty. Pure functions; no state; callable from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace computer::ui {

// One press of the Stop button for a session.
struct Stop {
    // The turn current at the press; absent when the activity had no turn.
    std::optional<std::string> turn;
    // Whole seconds since the Unix epoch (0 if the clock read earlier).
    std::uint64_t at = 0;

    bool operator==(const Stop&) const = default;
};

// Session text (byte for byte, the empty text included) to its latest Stop.
using StopMap = std::unordered_map<std::string, Stop>;

inline constexpr std::string_view kStopsFileName = "computer-stops.json";
// The sibling that every helper on the home locks while it rewrites the file.
inline constexpr std::string_view kStopsLockFileName = "computer-stops.lock";
// A longer file is not read: it counts as no registry at all.
inline constexpr std::size_t kMaxStopsFileBytes = 16 * 1024 * 1024;

// Compact text: {"session":{"turn":...,"at":...},...}, "turn" before "at", sessions in the
// map's iteration order; an empty map is "{}".
std::string serialize_stops(const StopMap& stops);

// The registry held by `bytes`, or nothing when they are not one. A Stop may also be the
// two-element array [turn, at]; "turn" may be missing; other members are ignored.
std::optional<StopMap> parse_stops(std::string_view bytes);

}  // namespace computer::ui
