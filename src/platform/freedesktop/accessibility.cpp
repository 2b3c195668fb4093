// The accessibility calls on the accessibility bus. Each element call is one batch of bus
// calls to the application that serves the element (see atspi_object.h), bounded by that
// application's messaging timeout.
#include "computer/ffi/accessibility.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

#include "common/utf8.h"
#include "platform/freedesktop/atspi_apps.h"
#include "platform/freedesktop/atspi_bus.h"
#include "platform/freedesktop/atspi_cache.h"
#include "platform/freedesktop/atspi_object.h"
#include "platform/freedesktop/atspi_operations.h"
#include "platform/freedesktop/bus_element.h"
#include "platform/freedesktop/window_system.h"
#include "platform/portable/cf_object.h"
#include "platform/portable/element_process.h"

namespace computer::ffi {

using namespace platform::portable;
using namespace platform::linux_desktop;

namespace {

int timeout_ms(const BusElement& e) {
    return static_cast<int>(messaging_timeout(e) * 1000.0f);
}

ObjectRef object_of(const BusElement& e) {
    return {e.bus, e.path};
}

AxResult<ObjectFacts> read(const BusElement& e, unsigned parts) {
    AxResult<ObjectFacts> facts = read_object(object_of(e), e.pid, parts, timeout_ms(e));
    if (!facts && facts.error() == kAxErrorInvalidElement && e.path == kRootPath) forget_pid(e.pid);
    return facts;
}

// Attributes of the application and system-wide elements that are answered from the windows
// and the focus rather than from one object.
std::optional<AxResult<Cf>> application_attribute(const BusElement& e, std::string_view name) {
    if (e.system_wide) {
        if (name == "AXFocusedApplication") {
            pid_t pid = focused_window_pid();
            if (pid == 0) return std::unexpected(kAxErrorNoValue);
            return ax_application_element(pid);
        }
        if (name == "AXFocusedUIElement") {
            pid_t pid = focused_window_pid();
            if (pid == 0) return std::unexpected(kAxErrorNoValue);
            Cf app = ax_application_element(pid);
            return ax_copy_attribute(app.get(), name);
        }
        return std::unexpected(kAxErrorAttributeUnsupported);
    }
    if (e.path != kRootPath) return std::nullopt;
    const int timeout = timeout_ms(e);
    if (name == "AXWindows") return shown_windows(e.pid, object_of(e), timeout);
    if (name == "AXFocusedWindow" || name == "AXMainWindow")
        return active_window(e.pid, object_of(e), timeout);
    if (name == "AXFocusedUIElement") return focused_element(e.pid, object_of(e), timeout);
    if (name == "AXMenuBar") return menu_bar(e.pid, object_of(e), timeout);
    if (name == "AXFrontmost") return make_cf_bool(focused_window_pid() == e.pid);
    if (name == "AXTitle") {
        AxResult<ObjectFacts> facts = read(e, 0);
        if (!facts) return std::unexpected(facts.error());
        return attribute_of(*facts, name);
    }
    return std::nullopt;
}

AxResult<Cf> copy_one(const BusElement& e, std::string_view name) {
    if (auto answer = application_attribute(e, name)) return std::move(*answer);
    AxResult<ObjectFacts> facts = read(e, parts_for_attribute(name));
    if (!facts) return std::unexpected(facts.error());
    return attribute_of(*facts, name);
}

// The children of an element whose attributes were read together with its children, read
// ahead in one batch: a walk reads them next, and taking them from here makes a parent's
// children one round trip instead of one each. Each is taken once, and only soon after.
constexpr auto kReadAheadLife = std::chrono::milliseconds(500);

struct ReadAhead {
    std::mutex mutex;
    std::map<std::pair<std::string, unsigned>,
             std::pair<std::chrono::steady_clock::time_point, ObjectFacts>>
        facts;
};

ReadAhead& read_ahead() {
    static ReadAhead* r = new ReadAhead;
    return *r;
}

std::string key_of(const ObjectRef& object) {
    return object.bus + '\n' + object.path;
}

std::optional<ObjectFacts> take_read_ahead(const BusElement& e, unsigned parts) {
    ReadAhead& r = read_ahead();
    std::lock_guard lock(r.mutex);
    auto it = r.facts.find({key_of(object_of(e)), parts});
    if (it == r.facts.end()) return std::nullopt;
    std::optional<ObjectFacts> out;
    if (std::chrono::steady_clock::now() - it->second.first < kReadAheadLife)
        out = std::move(it->second.second);
    r.facts.erase(it);
    return out;
}

// What was read ahead of the application on `bus` may have changed once it is acted on.
void forget_read_ahead(const std::string& bus) {
    ReadAhead& r = read_ahead();
    std::lock_guard lock(r.mutex);
    const std::string prefix = bus + '\n';
    std::erase_if(r.facts, [&](const auto& item) { return item.first.first.starts_with(prefix); });
}

// Whether every object was read ahead with `parts` and not yet taken.
bool all_read_ahead(const std::vector<ObjectRef>& objects, unsigned parts) {
    ReadAhead& r = read_ahead();
    std::lock_guard lock(r.mutex);
    return std::ranges::all_of(objects, [&](const ObjectRef& object) {
        return r.facts.contains({key_of(object), parts});
    });
}

// The children of a walked element and, where the application's cache tells them, the
// descendants the walk reads next, but for those read ahead before: the elements of a
// window then cost a few batches in all, not two for each one with children.
void read_children_ahead(const BusElement& e, const ObjectFacts& parent, unsigned parts) {
    constexpr std::size_t kReadAheadMost = 500;
    if (parent.children.empty() || !is_shown(parent)) return;
    if (all_read_ahead(parent.children, parts)) return;
    std::vector<ObjectRef> wanted =
        with_descendants_to_read(parent.children, parts, kReadAheadMost, timeout_ms(e));
    {
        ReadAhead& r = read_ahead();
        std::lock_guard lock(r.mutex);
        std::erase_if(wanted, [&](const ObjectRef& object) {
            return r.facts.contains({key_of(object), parts});
        });
    }
    std::vector<AxResult<ObjectFacts>> children = read_objects(wanted, e.pid, parts, timeout_ms(e));
    const auto now = std::chrono::steady_clock::now();
    ReadAhead& r = read_ahead();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.facts,
                  [&](const auto& item) { return now - item.second.first >= kReadAheadLife; });
    for (AxResult<ObjectFacts>& child : children) {
        if (!child) continue;
        std::string key = key_of(child->object);
        r.facts[{std::move(key), parts}] = {now, std::move(*child)};
    }
}

Cf error_placeholder(AxCode code) {
    return make_object<CfAxValue>(AxValueType::error, double(code), 0.0);
}

}  // namespace

bool ax_is_trusted(bool prompt) {
    if (session_unsupported()) return false;
    if (!accessibility_bus()) return false;
    if (!toolkit_accessibility_enabled(prompt)) return false;
    // A bus that lists no application (it restarted since they started) gives nothing to
    // read: accessibility is not there, whatever the toolkits are asked.
    return any_application_listed();
}

std::uint64_t ax_timeouts_on_this_thread() {
    return timeouts_on_this_thread();
}

Cf ax_application_element(pid_t pid) {
    return make_object<BusElement>(pid, bus_name_of_pid(pid), kRootPath);
}

Cf ax_system_wide_element() {
    return make_object<BusElement>(0, "", "", true);
}

AxResult<Cf> ax_copy_attribute(CfRef element, std::string_view attribute) {
    const BusElement* e = as_bus_element(element);
    if (!e || !common::is_valid_utf8(attribute)) return std::unexpected(kAxErrorIllegalArgument);
    if (!accessibility_bus()) return std::unexpected(kAxErrorApiDisabled);
    return copy_one(*e, attribute);
}

AxResult<Cf> ax_copy_attributes(CfRef element, CfRef names) {
    const BusElement* e = as_bus_element(element);
    if (!e || !cf_is_array(names)) return std::unexpected(kAxErrorIllegalArgument);
    if (!accessibility_bus()) return std::unexpected(kAxErrorApiDisabled);
    std::vector<std::string> wanted;
    unsigned parts = 0;
    for (CfRef name : cf_array_items(names)) {
        std::optional<std::string> text = cf_string(name);
        if (!text) return std::unexpected(kAxErrorIllegalArgument);
        parts |= parts_for_attribute(*text);
        wanted.push_back(std::move(*text));
    }
    // The walk's read: every attribute from one batch of calls, the children's with them.
    std::optional<ObjectFacts> ahead = take_read_ahead(*e, parts);
    AxResult<ObjectFacts> facts =
        ahead ? AxResult<ObjectFacts>(std::move(*ahead)) : read(*e, parts);
    if (!facts) return std::unexpected(facts.error());
    if (parts & kPartChildren) read_children_ahead(*e, *facts, parts);
    std::vector<Cf> values;
    values.reserve(wanted.size());
    const AxRole role = facts->ax_role();
    for (const std::string& name : wanted) {
        AxResult<Cf> value = attribute_of(*facts, role, name);
        values.push_back(value ? std::move(*value) : error_placeholder(value.error()));
    }
    return make_cf_array(std::move(values));
}

AxCode ax_set_attribute(CfRef element, std::string_view attribute, CfRef value) {
    const BusElement* e = as_bus_element(element);
    if (!e || !value) return kAxErrorIllegalArgument;
    if (!accessibility_bus()) return kAxErrorApiDisabled;
    if (e->system_wide) return kAxErrorAttributeUnsupported;
    // A write may change what the application shows. Each capture starts with one (asking for
    // the whole tree), so that no capture reads the snapshot the one before it took.
    drop_cache_snapshot(e->bus);
    forget_read_ahead(e->bus);
    return set_object_attribute(e->pid, object_of(*e), attribute, value, timeout_ms(*e));
}

AxResult<bool> ax_is_attribute_settable(CfRef element, std::string_view attribute) {
    const BusElement* e = as_bus_element(element);
    if (!e) return std::unexpected(kAxErrorIllegalArgument);
    if (!accessibility_bus()) return std::unexpected(kAxErrorApiDisabled);
    if (e->system_wide) return false;
    AxResult<ObjectFacts> facts = read(*e, 0);
    if (!facts) return std::unexpected(facts.error());
    return is_settable(*facts, attribute);
}

AxCode ax_perform_action(CfRef element, std::string_view action) {
    const BusElement* e = as_bus_element(element);
    if (!e) return kAxErrorIllegalArgument;
    if (!accessibility_bus()) return kAxErrorApiDisabled;
    if (e->system_wide) return kAxErrorActionUnsupported;
    drop_cache_snapshot(e->bus);
    forget_read_ahead(e->bus);
    return perform_object_action(e->pid, object_of(*e), action, timeout_ms(*e));
}

AxResult<Cf> ax_copy_action_names(CfRef element) {
    const BusElement* e = as_bus_element(element);
    if (!e) return std::unexpected(kAxErrorIllegalArgument);
    if (!accessibility_bus()) return std::unexpected(kAxErrorApiDisabled);
    if (e->system_wide) return make_cf_array({});
    AxResult<ObjectFacts> facts = read(*e, kPartActions);
    if (!facts) return std::unexpected(facts.error());
    std::vector<Cf> names;
    for (const std::string& name : ax_actions_of(*facts)) names.push_back(make_cf_string(name));
    return make_cf_array(std::move(names));
}

AxResult<Cf> ax_element_at_position(CfRef app, float x, float y) {
    const BusElement* e = as_bus_element(app);
    if (!e) return std::unexpected(kAxErrorIllegalArgument);
    if (!accessibility_bus()) return std::unexpected(kAxErrorApiDisabled);
    if (e->system_wide) return std::unexpected(kAxErrorNotImplemented);
    return element_at_point(e->pid, object_of(*e), x, y, timeout_ms(*e));
}

AxResult<std::uint32_t> ax_window_id(CfRef window) {
    const BusElement* e = as_bus_element(window);
    if (!e || e->system_wide) return std::unexpected(kAxErrorIllegalArgument);
    AxResult<ObjectFacts> facts = read(*e, kPartExtents);
    if (!facts) return std::unexpected(facts.error());
    return window_of(*facts);
}

}  // namespace computer::ffi
