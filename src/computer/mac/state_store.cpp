#include "computer/mac/state_store.h"

#include <fmt/format.h>

#include <functional>

#include "computer/mac/state_point_text.h"

namespace computer::mac {

namespace {

StateStore::Key key_of(const TargetContext& context) {
    return {std::string(context.session), context.app.bundle_id};
}

}  // namespace

std::size_t StateStore::KeyHash::operator()(const Key& key) const {
    const std::size_t a = std::hash<std::string>{}(key.session);
    const std::size_t b = std::hash<std::string>{}(key.bundle_id);
    return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
}

std::string next_state_id(StateStore& store) {
    ++store.counter;
    return fmt::format("s{}", store.counter);
}

void store_state(StateStore& store, const TargetContext& context, State state) {
    store.states.insert_or_assign(key_of(context), std::move(state));
}

const State* lookup_state(const StateStore& store, const TargetContext& context) {
    auto found = store.states.find(key_of(context));
    return found == store.states.end() ? nullptr : &found->second;
}

common::Result<Elem> state_element(const StateStore& store, const TargetContext& context,
                                   std::uint64_t n) {
    const State* state = lookup_state(store, context);
    if (state == nullptr) {
        return common::fail("no state for this app yet; call computer_get_state first");
    }
    if (n == 0 || n > state->elems.size()) {
        return common::fail("stale_state: element " + std::to_string(n) + " is not in state " +
                            state->state_id);
    }
    return state->elems[n - 1];
}

common::Result<ScreenPoint> screenshot_to_screen(const StateStore& store,
                                                 const TargetContext& context, double x, double y) {
    const State* state = lookup_state(store, context);
    if (state == nullptr) {
        return common::fail("no screenshot of this app yet; call computer_get_state first");
    }
    if (!state->frame || !state->has_screenshot) {
        return common::fail(
            "coordinates need a screenshot; call computer_get_state with screenshot: true");
    }
    const Rect& frame = *state->frame;
    const double px = x / state->scale;
    const double py = y / state->scale;
    if (px >= 0 && px <= frame.width && py >= 0 && py <= frame.height) {
        return ScreenPoint{frame.x + px, frame.y + py};
    }
    return common::fail(fmt::format("({}, {}) is outside the window's screenshot",
                                    rounded_coordinate_text(x), rounded_coordinate_text(y)));
}

}  // namespace computer::mac
