// The accessibility calls, each one round trip to the desktop, bounded by the messaging
// timeout of the element's process.
#include <unistd.h>

#include <mutex>

#include "common/error.h"
#include "common/json.h"
#include "common/utf8.h"
#include "computer/ffi/accessibility.h"
#include "platform/portable/cf_object.h"
#include "platform/portable/element_process.h"
#include "platform/sim/desktop_element.h"
#include "platform/sim/wire_values.h"
#include "sim/client/call.h"

namespace computer::ffi {

using common::Json;
namespace client = ::sim::client;
using namespace platform::portable;
using namespace platform::sim;

namespace {

Json element_ref(const DesktopElement& e) {
    return Json::array({e.system_wide ? 0 : e.pid, e.id});
}

// The answer's value, or the code the message failed with. An application that does not
// answer in time, or a desktop that cannot be reached, is one that cannot complete.
AxResult<Json> ax_result(client::Reply r) {
    switch (r.kind) {
        case client::Reply::Kind::value:
            return std::move(r.value);
        case client::Reply::Kind::ax_error:
            return std::unexpected(r.ax);
        case client::Reply::Kind::error:
            return std::unexpected(kAxErrorFailure);
        case client::Reply::Kind::timeout:
        case client::Reply::Kind::unreachable:
            break;
    }
    return std::unexpected(kAxErrorCannotComplete);
}

// One accessibility message; the answer's value, or the code it failed with.
AxResult<Json> message(const DesktopElement& e, Json request) {
    request["el"] = element_ref(e);
    return ax_result(client::call(std::move(request), client::Seconds(messaging_timeout(e))));
}

// The same for a request written as JSON members.
AxResult<Json> message_members(const DesktopElement& e, const std::string& members) {
    std::string text = "\"el\":[";
    text += std::to_string(e.system_wide ? 0 : e.pid);
    text += ',';
    text += std::to_string(e.id);
    text += "],";
    text += members;
    return ax_result(client::call_members(text, client::Seconds(messaging_timeout(e))));
}

AxResult<Cf> value_members(CfRef element, const std::string& members) {
    const DesktopElement* e = as_desktop_element(element);
    if (!e) return std::unexpected(kAxErrorIllegalArgument);
    Json value = TRY(message_members(*e, members));
    Cf out = cf_from_wire(value);
    if (!out) return std::unexpected(kAxErrorNoValue);
    return out;
}

// The attribute list as JSON, written once per list object.
const std::string& strings_json(const CfArray& names) {
    std::call_once(names.strings_once, [&] {
        std::string out = "[";
        for (const Cf& item : names.items) {
            std::optional<std::string> text = cf_string(item.get());
            if (!text) return;
            if (out.size() > 1) out += ',';
            common::write_json_string(out, *text);
        }
        out += ']';
        names.strings_json = std::move(out);
    });
    return names.strings_json;
}

AxResult<Cf> value_message(CfRef element, Json request) {
    const DesktopElement* e = as_desktop_element(element);
    if (!e) return std::unexpected(kAxErrorIllegalArgument);
    Json value = TRY(message(*e, std::move(request)));
    Cf out = cf_from_wire(value);
    if (!out) return std::unexpected(kAxErrorNoValue);
    return out;
}

AxCode status_message(CfRef element, Json request) {
    const DesktopElement* e = as_desktop_element(element);
    if (!e) return kAxErrorIllegalArgument;
    AxResult<Json> r = message(*e, std::move(request));
    return r ? kAxSuccess : r.error();
}

}  // namespace

bool ax_is_trusted(bool prompt) {
    client::Reply r = client::call(Json{{"op", "ax.trusted"}, {"prompt", prompt}});
    return r.ok() && r.value.is_boolean() && r.value.get<bool>();
}

Cf ax_application_element(pid_t pid) {
    return make_object<DesktopElement>(pid, 0);
}
Cf ax_system_wide_element() {
    return make_object<DesktopElement>(0, 0, true);
}

std::uint64_t ax_timeouts_on_this_thread() {
    // The desktop's hung application answers as the Mac's framework does: each call's
    // timeout is that call's result alone.
    return 0;
}

AxResult<Cf> ax_copy_attribute(CfRef element, std::string_view attribute) {
    if (!common::is_valid_utf8(attribute)) return std::unexpected(kAxErrorIllegalArgument);
    std::string members = "\"op\":\"ax.get\",\"attr\":";
    common::write_json_string(members, attribute);
    return value_members(element, members);
}

AxResult<Cf> ax_copy_attributes(CfRef element, CfRef names) {
    const CfArray* list = cf_as<CfArray>(names, CfKind::array);
    if (!list) return std::unexpected(kAxErrorIllegalArgument);
    const std::string& json = strings_json(*list);
    if (json.empty()) return std::unexpected(kAxErrorIllegalArgument);
    return value_members(element, "\"op\":\"ax.getm\",\"attrs\":" + json);
}

AxCode ax_set_attribute(CfRef element, std::string_view attribute, CfRef value) {
    Json wire = cf_to_wire(value);
    if (wire.is_null()) return kAxErrorIllegalArgument;
    return status_message(element,
                          Json{{"op", "ax.set"}, {"attr", attribute}, {"value", std::move(wire)}});
}

AxResult<bool> ax_is_attribute_settable(CfRef element, std::string_view attribute) {
    const DesktopElement* e = as_desktop_element(element);
    if (!e) return std::unexpected(kAxErrorIllegalArgument);
    Json value = TRY(message(*e, Json{{"op", "ax.settable"}, {"attr", attribute}}));
    return value.is_boolean() && value.get<bool>();
}

AxCode ax_perform_action(CfRef element, std::string_view action) {
    return status_message(element, Json{{"op", "ax.act"}, {"action", action}});
}

AxResult<Cf> ax_copy_action_names(CfRef element) {
    return value_message(element, Json{{"op", "ax.actions"}});
}

AxResult<Cf> ax_element_at_position(CfRef app, float x, float y) {
    return value_message(
        app, Json{{"op", "ax.at"}, {"x", static_cast<double>(x)}, {"y", static_cast<double>(y)}});
}

AxResult<std::uint32_t> ax_window_id(CfRef window) {
    const DesktopElement* e = as_desktop_element(window);
    if (!e) return std::unexpected(kAxErrorIllegalArgument);
    Json value = TRY(message(*e, Json{{"op", "ax.window_id"}}));
    if (!value.is_number_unsigned()) return std::unexpected(kAxErrorFailure);
    return static_cast<std::uint32_t>(value.get<std::uint64_t>());
}

}  // namespace computer::ffi
