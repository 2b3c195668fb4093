// Captured states and the store that keeps the last one per session and application.
//
// A `State` is what the agent saw of one window: its numbered elements (element n is entry
// n - 1 of `elems`), the window, its frame, the screenshot scale and the `state_id` that
// later actions quote. The `StateStore` keeps one state per (session, bundle identifier),
// compared as exact bytes, and hands out identifiers "s1", "s2", ... from one counter shared
// by every session and application, so no two states of a process share an identifier.
// A state owns its window and elements and releases them when it is replaced or dropped.
//
// The store is used by the request thread only, one request at a time; it has no lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/error.h"
#include "computer/ffi/cf.h"
#include "computer/mac/apps.h"
#include "computer/mac/rect.h"

namespace computer::mac {

// One numbered element.
struct Elem {
    // AXPosition and AXSize at capture, when both were read; then width and height are > 0.
    std::optional<Rect> frame;
    ffi::Cf element;
};

struct State {
    // The captured window element; null only in states not made by a capture.
    ffi::Cf window;
    // The window's frame at capture, when its position and size could be read.
    std::optional<Rect> frame;
    bool has_screenshot = false;
    // Screenshot pixels per window point, unrounded; meaningful only with `has_screenshot`.
    double scale = 1.0;
    std::string state_id;
    std::vector<Elem> elems;
    std::int32_t pid = 0;
};

// Whose state it is: the request's session and the resolved application.
struct TargetContext {
    std::string_view session;
    const AppInfo& app;
};

class StateStore {
  public:
    StateStore() = default;
    StateStore(const StateStore&) = delete;
    StateStore& operator=(const StateStore&) = delete;

    // Internal to the free functions below.
    struct Key {
        std::string session;
        std::string bundle_id;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    std::unordered_map<Key, State, KeyHash> states;
    std::uint64_t counter = 0;
};

// Advances the shared counter and returns "s" + its new value: "s1" first.
std::string next_state_id(StateStore& store);

// Puts `state` under the context's key; a state already there is released.
void store_state(StateStore& store, const TargetContext& context, State state);

// The context's state, if there is one. The pointer is valid until the next store_state.
const State* lookup_state(const StateStore& store, const TargetContext& context);

// Element number `n` (counting from 1) of the context's state.
common::Result<Elem> state_element(const StateStore& store, const TargetContext& context,
                                   std::uint64_t n);

// A point in pixels of the state's screenshot (origin at its top left) on the screen.
struct ScreenPoint {
    double x = 0;
    double y = 0;
    bool operator==(const ScreenPoint&) const = default;
};
common::Result<ScreenPoint> screenshot_to_screen(const StateStore& store,
                                                 const TargetContext& context, double x, double y);

}  // namespace computer::mac
