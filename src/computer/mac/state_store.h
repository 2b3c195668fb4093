// The state store: the last captured state per conversation session and application.
//
// States are kept under (session, bundle identifier), compared as exact bytes. Identifiers
// "s1", "s2", ... come from one counter shared by every session and application, so no two
// states of a process share an identifier. A stored state is replaced only by the next
// capture for the same key, which releases the old one's platform references.
//
// The store is used by the request thread only, one request at a time; it has no lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/error.h"
#include "computer/mac/apps.h"
#include "computer/mac/state.h"

namespace computer::mac {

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
