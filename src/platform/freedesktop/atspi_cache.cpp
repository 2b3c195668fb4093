#include "platform/freedesktop/atspi_cache.h"

#include <cstdlib>
#include <mutex>
#include <set>
#include <string_view>

#include "platform/freedesktop/atspi_cache_wire.h"
#include "platform/freedesktop/atspi_roles.h"

namespace platform::linux_desktop {

namespace {

constexpr const char* kCachePath = "/org/a11y/atspi/cache";
constexpr const char* kCacheInterface = "org.a11y.atspi.Cache";
constexpr const char* kItemsSignature = "a((so)(so)(so)iiassusau)";

// The field at `it`, then steps past it. The reply's signature was checked whole, so each
// field is of the type read.
std::string take_string(DBusMessageIter& it) {
    const char* text = nullptr;
    dbus_message_iter_get_basic(&it, &text);
    dbus_message_iter_next(&it);
    return text ? text : "";
}

template <typename T>
T take_number(DBusMessageIter& it) {
    T value{};
    dbus_message_iter_get_basic(&it, &value);
    dbus_message_iter_next(&it);
    return value;
}

ObjectRef take_object(DBusMessageIter& it) {
    DBusMessageIter field;
    dbus_message_iter_recurse(&it, &field);
    dbus_message_iter_next(&it);
    std::string bus = take_string(field);
    return {std::move(bus), take_string(field)};
}

template <typename Read>
void take_array(DBusMessageIter& it, Read read) {
    DBusMessageIter item;
    dbus_message_iter_recurse(&it, &item);
    dbus_message_iter_next(&it);
    while (dbus_message_iter_get_arg_type(&item) != DBUS_TYPE_INVALID) read(item);
}

std::pair<ObjectRef, CachedObject> take_item(DBusMessageIter& it) {
    DBusMessageIter field;
    dbus_message_iter_recurse(&it, &field);
    dbus_message_iter_next(&it);
    ObjectRef object = take_object(field);
    (void)take_object(field);  // the application
    CachedObject out;
    out.parent = take_object(field);
    out.index = take_number<dbus_int32_t>(field);
    out.child_count = take_number<dbus_int32_t>(field);
    take_array(field, [&](DBusMessageIter& name) { out.interfaces.push_back(take_string(name)); });
    out.name = take_string(field);
    out.role = take_number<dbus_uint32_t>(field);
    out.description = take_string(field);
    take_array(field, [&](DBusMessageIter& word) {
        out.states.push_back(take_number<dbus_uint32_t>(word));
    });
    return {std::move(object), std::move(out)};
}

}  // namespace

std::optional<CacheSnapshot> CacheSnapshot::from_reply(DBusMessage* reply, const std::string& bus) {
    if (!reply || !dbus_message_has_signature(reply, kItemsSignature)) return std::nullopt;
    CacheSnapshot out;
    out.bus_ = bus;
    const std::string bytes = marshalled(reply);  // what the items' names are views into
    if (std::optional<std::vector<WireItem>> items = read_wire_items(bytes)) {
        out.objects_.reserve(items->size());
        for (WireItem& item : *items) {
            if (item.bus != bus) continue;
            out.objects_.insert_or_assign(std::string(item.path), std::move(item.object));
        }
        out.index_children();
        return out;
    }
    DBusMessageIter it;
    dbus_message_iter_init(reply, &it);
    take_array(it, [&](DBusMessageIter& item) {
        auto [object, cached] = take_item(item);
        if (object.bus != bus) return;
        out.objects_.insert_or_assign(std::move(object.path), std::move(cached));
    });
    out.index_children();
    return out;
}

const CachedObject* CacheSnapshot::find(const std::string& path) const {
    auto it = objects_.find(path);
    return it == objects_.end() ? nullptr : &it->second;
}

namespace {

// Whether a walk goes on below the object: it shows and counts children (or does not count
// them).
bool walked_below(const CachedObject& object) {
    return object.child_count != 0 && StateSet(object.states).has(AtspiState::showing) &&
           !StateSet(object.states).has(AtspiState::defunct);
}

}  // namespace

void CacheSnapshot::index_children() {
    for (const auto& [path, object] : objects_)
        if (object.parent.bus == bus_) children_[object.parent.path].push_back(path);
}

std::optional<ObjectRef> CacheSnapshot::only_child(const std::string& path) const {
    const CachedObject* parent = find(path);
    if (!parent || parent->child_count != 1) return std::nullopt;
    auto listed = children_.find(path);
    if (listed == children_.end() || listed->second.size() != 1) return std::nullopt;
    const std::string child_path(listed->second.front());
    if (find(child_path)->index != 0) return std::nullopt;
    return ObjectRef{bus_, child_path};
}

std::vector<ObjectRef> CacheSnapshot::with_shown_descendants(const std::vector<ObjectRef>& objects,
                                                             std::size_t most) const {
    std::vector<ObjectRef> out(objects.begin(), objects.begin() + std::min(most, objects.size()));
    for (std::size_t i = 0; i < out.size() && out.size() < most; ++i) {
        const CachedObject* object = out[i].bus == bus_ ? find(out[i].path) : nullptr;
        if (!object || !walked_below(*object)) continue;
        auto below = children_.find(out[i].path);
        if (below == children_.end()) continue;
        for (std::string_view path : below->second) {
            if (out.size() >= most) break;
            out.push_back({bus_, std::string(path)});
        }
    }
    return out;
}

namespace {

struct Snapshots {
    std::mutex mutex;
    std::unordered_map<std::string, std::pair<std::chrono::steady_clock::time_point,
                                              std::shared_ptr<const CacheSnapshot>>>
        taken;
    std::set<std::string> without_cache;
};

Snapshots& snapshots() {
    static auto* s = new Snapshots;
    return *s;
}

// A new snapshot. The ATK bridge sets up its cache only once a client has made itself known
// to it, which asking for the application's bus address does; the two calls go in one batch,
// and the application answers them in order.
std::optional<CacheSnapshot> take_snapshot(const std::string& bus, int timeout_ms,
                                           bool& has_cache) {
    std::vector<Message> calls;
    calls.push_back(
        method_call({bus, kRootPath}, "org.a11y.atspi.Application", "GetApplicationBusAddress"));
    calls.push_back(method_call({bus, kCachePath}, kCacheInterface, "GetItems"));
    std::vector<Reply> replies = call_all(std::move(calls), timeout_ms);
    has_cache = true;
    if (!replies[1]) {
        has_cache = replies[1].error() == computer::ffi::kAxErrorCannotComplete;
        return std::nullopt;
    }
    std::optional<CacheSnapshot> snapshot = CacheSnapshot::from_reply(replies[1]->get(), bus);
    if (!snapshot) has_cache = false;
    return snapshot;
}

bool cache_turned_off() {
    static const bool off = [] {
        const char* value = std::getenv("NIVRA_ATSPI_CACHE");
        return value && std::string_view(value) == "off";
    }();
    return off;
}

}  // namespace

std::shared_ptr<const CacheSnapshot> cache_snapshot(const std::string& bus, int timeout_ms) {
    if (cache_turned_off()) return nullptr;
    Snapshots& s = snapshots();
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(s.mutex);
        if (s.without_cache.contains(bus)) return nullptr;
        auto it = s.taken.find(bus);
        if (it != s.taken.end() && now - it->second.first < kCacheSnapshotLife)
            return it->second.second;
    }
    bool has_cache = true;
    std::optional<CacheSnapshot> taken = take_snapshot(bus, timeout_ms, has_cache);
    std::lock_guard lock(s.mutex);
    if (!has_cache) s.without_cache.insert(bus);
    if (!taken) {
        s.taken.erase(bus);
        return nullptr;
    }
    auto shared = std::make_shared<const CacheSnapshot>(std::move(*taken));
    s.taken[bus] = {now, shared};
    return shared;
}

void drop_cache_snapshot(const std::string& bus) {
    Snapshots& s = snapshots();
    std::lock_guard lock(s.mutex);
    s.taken.erase(bus);
}

}  // namespace platform::linux_desktop
