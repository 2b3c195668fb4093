// Making input events and setting their fields: the events are the platform's own objects,
// read by its posting calls.
#include "computer/ffi/quartz.h"
#include "platform/portable/cf_object.h"

namespace computer::ffi {

using namespace platform::portable;

namespace {

CfEvent* mutable_event(CfRef event) {
    // Events are the one mutable kind of object: made by these calls, changed before posting.
    return const_cast<CfEvent*>(as_event(event));
}

Cf new_event(EventType type) {
    Cf event = make_object<CfEvent>();
    mutable_event(event.get())->type = type;
    return event;
}

}  // namespace

Cf event_source_new() {
    return make_object<CfEventSource>();
}

Cf mouse_event_new(CfRef, EventType type, Point at, MouseButton button) {
    Cf event = new_event(type);
    mutable_event(event.get())->location = at;
    mutable_event(event.get())->button = button;
    return event;
}

void event_set_click_state(CfRef event, std::int64_t n) {
    if (CfEvent* e = mutable_event(event)) e->click_state = n;
}

Cf key_event_new(CfRef, std::uint16_t key_code, bool down) {
    Cf event = new_event(down ? EventType::key_down : EventType::key_up);
    mutable_event(event.get())->key_code = key_code;
    return event;
}

void event_set_flags(CfRef event, std::uint64_t flags) {
    if (CfEvent* e = mutable_event(event)) e->flags = flags;
}

void event_set_unicode(CfRef event, std::u16string_view units) {
    if (CfEvent* e = mutable_event(event)) e->unicode = std::u16string(units);
}

Cf scroll_event_new(CfRef, std::int32_t vertical_lines, std::int32_t horizontal_lines) {
    Cf event = new_event(EventType::scroll_wheel);
    mutable_event(event.get())->vertical_lines = vertical_lines;
    mutable_event(event.get())->horizontal_lines = horizontal_lines;
    return event;
}

void event_set_location(CfRef event, Point at) {
    if (CfEvent* e = mutable_event(event)) e->location = at;
}

}  // namespace computer::ffi
