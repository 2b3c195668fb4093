// The accessibility calls, each one round trip to the desktop, bounded by the messaging
// timeout of the element's process.
#include <unistd.h>

#include <map>
#include <mutex>

#include "common/error.h"
#include "computer/ffi/accessibility.h"
#include "platform/sim/cf_object.h"
#include "platform/sim/desktop_link.h"
#include "platform/sim/wire_values.h"

namespace computer::ffi {

using common::Json;
using platform::sim::Reply;
using namespace platform::sim;

namespace {

// The platform's timeout for processes nobody set one for.
constexpr float kDefaultTimeout = 6.0f;

struct Timeouts {
    std::mutex mutex;
    float global = kDefaultTimeout;
    std::map<pid_t, float> per_process;
};

Timeouts& timeouts() {
    static Timeouts* t = new Timeouts;
    return *t;
}

float timeout_for(const CfElement& e) {
    Timeouts& t = timeouts();
    std::lock_guard lock(t.mutex);
    if (e.system_wide) return t.global;
    auto it = t.per_process.find(e.pid);
    return it == t.per_process.end() ? t.global : it->second;
}

Json element_ref(const CfElement& e) {
    return Json::array({e.system_wide ? 0 : e.pid, e.id});
}

// One accessibility message; the answer's value, or the code it failed with.
AxResult<Json> message(const CfElement& e, Json request) {
    request["el"] = element_ref(e);
    Reply r = call(std::move(request), Seconds(timeout_for(e)));
    switch (r.kind) {
        case Reply::Kind::value:
            return std::move(r.value);
        case Reply::Kind::ax_error:
            return std::unexpected(r.ax);
        case Reply::Kind::error:
            return std::unexpected(kAxErrorFailure);
        case Reply::Kind::timeout:
        case Reply::Kind::unreachable:
            break;
    }
    return std::unexpected(kAxErrorCannotComplete);
}

AxResult<Cf> value_message(CfRef element, Json request) {
    const CfElement* e = as_element(element);
    if (!e) return std::unexpected(kAxErrorIllegalArgument);
    Json value = TRY(message(*e, std::move(request)));
    Cf out = cf_from_wire(value);
    if (!out) return std::unexpected(kAxErrorNoValue);
    return out;
}

AxCode status_message(CfRef element, Json request) {
    const CfElement* e = as_element(element);
    if (!e) return kAxErrorIllegalArgument;
    AxResult<Json> r = message(*e, std::move(request));
    return r ? kAxSuccess : r.error();
}

}  // namespace

bool ax_is_trusted(bool prompt) {
    Reply r = call(Json{{"op", "ax.trusted"}, {"prompt", prompt}});
    return r.ok() && r.value.is_boolean() && r.value.get<bool>();
}

Cf ax_application_element(pid_t pid) {
    return make_object<CfElement>(pid, 0);
}
Cf ax_system_wide_element() {
    return make_object<CfElement>(0, 0, true);
}

AxCode ax_set_messaging_timeout(CfRef element, float seconds) {
    const CfElement* e = as_element(element);
    if (!e || !(seconds >= 0)) return kAxErrorIllegalArgument;
    Timeouts& t = timeouts();
    std::lock_guard lock(t.mutex);
    float value = seconds == 0 ? kDefaultTimeout : seconds;  // 0 restores the default
    if (e->system_wide) {
        t.global = value;
    } else {
        t.per_process[e->pid] = value;
    }
    return kAxSuccess;
}

AxResult<Cf> ax_copy_attribute(CfRef element, std::string_view attribute) {
    return value_message(element, Json{{"op", "ax.get"}, {"attr", attribute}});
}

AxResult<Cf> ax_copy_attributes(CfRef element, CfRef names) {
    Json list = Json::array();
    for (CfRef name : cf_array_items(names)) {
        std::optional<std::string> text = cf_string(name);
        if (!text) return std::unexpected(kAxErrorIllegalArgument);
        list.push_back(std::move(*text));
    }
    return value_message(element, Json{{"op", "ax.getm"}, {"attrs", std::move(list)}});
}

AxCode ax_set_attribute(CfRef element, std::string_view attribute, CfRef value) {
    Json wire = cf_to_wire(value);
    if (wire.is_null()) return kAxErrorIllegalArgument;
    return status_message(element,
                          Json{{"op", "ax.set"}, {"attr", attribute}, {"value", std::move(wire)}});
}

AxResult<bool> ax_is_attribute_settable(CfRef element, std::string_view attribute) {
    const CfElement* e = as_element(element);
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

AxResult<pid_t> ax_element_pid(CfRef element) {
    const CfElement* e = as_element(element);
    if (!e) return std::unexpected(kAxErrorIllegalArgument);
    if (e->system_wide) return std::unexpected(kAxErrorIllegalArgument);
    return e->pid;
}

AxResult<std::uint32_t> ax_window_id(CfRef window) {
    const CfElement* e = as_element(window);
    if (!e) return std::unexpected(kAxErrorIllegalArgument);
    Json value = TRY(message(*e, Json{{"op", "ax.window_id"}}));
    if (!value.is_number_unsigned()) return std::unexpected(kAxErrorFailure);
    return static_cast<std::uint32_t>(value.get<std::uint64_t>());
}

}  // namespace computer::ffi
