// Posting events, the idle timer, the window list and screen-capture permission, through
// the desktop (events are made in platform/portable/input_events.cpp).
#include "computer/ffi/quartz.h"

#include "common/utf8.h"
#include "platform/portable/cf_object.h"
#include "platform/sim/wire_text.h"
#include "sim/client/call.h"

namespace computer::ffi {

namespace client = ::sim::client;

using common::Json;
using namespace platform::portable;
using namespace platform::sim;

namespace {

const char* type_name(EventType type) {
    switch (type) {
        case EventType::left_mouse_down:
            return "left_mouse_down";
        case EventType::left_mouse_up:
            return "left_mouse_up";
        case EventType::right_mouse_down:
            return "right_mouse_down";
        case EventType::right_mouse_up:
            return "right_mouse_up";
        case EventType::mouse_moved:
            return "mouse_moved";
        case EventType::left_mouse_dragged:
            return "left_mouse_dragged";
        case EventType::key_down:
            return "key_down";
        case EventType::key_up:
            return "key_up";
        case EventType::scroll_wheel:
            return "scroll_wheel";
        case EventType::other_mouse_down:
            return "other_mouse_down";
        case EventType::other_mouse_up:
            return "other_mouse_up";
    }
    return "mouse_moved";
}

std::string utf8_of(const std::u16string& units) {
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        common::append_utf8(out, c);
    }
    return out;
}

Json event_json(const CfEvent& e) {
    Json out = {{"type", type_name(e.type)}, {"x", e.location.x}, {"y", e.location.y}};
    if (e.button) out["button"] = e.button;
    if (e.click_state) out["click"] = e.click_state;
    if (e.key_code) out["code"] = e.key_code;
    if (e.flags) out["flags"] = e.flags;
    if (!e.unicode.empty()) {
        // The text for reading, the units as they are (a lone surrogate survives in them).
        out["text"] = utf8_of(e.unicode);
        Json units = Json::array();
        for (char16_t unit : e.unicode) units.push_back(static_cast<std::uint16_t>(unit));
        out["units"] = std::move(units);
    }
    if (e.vertical_lines) out["v"] = e.vertical_lines;
    if (e.horizontal_lines) out["h"] = e.horizontal_lines;
    return out;
}

void post(Json request, CfRef event) {
    const CfEvent* e = as_event(event);
    if (!e) return;
    request["op"] = "cg.post";
    request["ev"] = event_json(*e);
    (void)client::call(std::move(request));
}

bool boolean_call(const char* op) {
    client::Reply r = client::call(Json{{"op", op}});
    return r.ok() && r.value.is_boolean() && r.value.get<bool>();
}

}  // namespace

void post_event_hid(CfRef event) {
    post(Json{{"mode", "hid"}}, event);
}

void post_event_to_pid(pid_t pid, CfRef event) {
    post(Json{{"mode", "pid"}, {"pid", pid}}, event);
}

bool can_post_to_pid() {
    return true;
}

double seconds_since_last_input() {
    client::Reply r = client::call(Json{{"op", "cg.idle"}});
    // Without a desktop nobody is at the keyboard.
    if (!r.ok() || !r.value.is_number()) return 1e9;
    return r.value.get<double>();
}

Cf copy_on_screen_windows() {
    // The largest answer of most tool calls (every window of every application): read
    // straight from its text.
    client::Reply r = client::call_for_text(R"("op":"cg.windows")");
    if (!r.ok()) return {};
    Cf list = cf_from_wire_text(r.value_text);
    return cf_is_array(list.get()) ? list : Cf{};
}

bool screen_capture_allowed() {
    return boolean_call("cg.capture_allowed");
}
bool request_screen_capture() {
    return boolean_call("cg.capture_request");
}

}  // namespace computer::ffi
