// The connection to the accessibility bus, batched calls and reply readers.
#include "platform/linux/atspi_bus.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace platform::linux_desktop {

namespace ffi = computer::ffi;

namespace {

struct ErrorGuard {
    DBusError error;
    ErrorGuard() { dbus_error_init(&error); }
    ~ErrorGuard() { dbus_error_free(&error); }
};

// The address the session bus's accessibility service gives; empty without one.
std::string address_from_session_bus() {
    ErrorGuard e;
    DBusConnection* session = dbus_bus_get_private(DBUS_BUS_SESSION, &e.error);
    if (!session) return {};
    std::string address;
    Message call(dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                              "GetAddress"));
    if (call) {
        Message reply(
            dbus_connection_send_with_reply_and_block(session, call.get(), 2000, &e.error));
        if (reply) address = read_string(reply.get()).value_or("");
    }
    dbus_connection_close(session);
    dbus_connection_unref(session);
    return address;
}

DBusConnection* open_accessibility_bus() {
    dbus_threads_init_default();
    std::string address;
    if (const char* given = std::getenv("AT_SPI_BUS_ADDRESS"); given && *given) address = given;
    if (address.empty()) address = address_from_session_bus();
    if (address.empty()) return nullptr;
    ErrorGuard e;
    DBusConnection* bus = dbus_connection_open_private(address.c_str(), &e.error);
    if (!bus) return nullptr;
    if (!dbus_bus_register(bus, &e.error)) {
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
        return nullptr;
    }
    // The helper lives on when an application or the bus goes away.
    dbus_connection_set_exit_on_disconnect(bus, false);
    return bus;
}

bool first_argument(DBusMessage* reply, DBusMessageIter& it) {
    return reply && dbus_message_iter_init(reply, &it);
}

// Steps into a variant when the iterator stands on one.
DBusMessageIter unwrap_variant(DBusMessageIter it) {
    while (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_VARIANT) {
        DBusMessageIter inner;
        dbus_message_iter_recurse(&it, &inner);
        it = inner;
    }
    return it;
}

std::optional<std::string> string_at(DBusMessageIter it) {
    it = unwrap_variant(it);
    int type = dbus_message_iter_get_arg_type(&it);
    if (type != DBUS_TYPE_STRING && type != DBUS_TYPE_OBJECT_PATH) return std::nullopt;
    const char* text = nullptr;
    dbus_message_iter_get_basic(&it, &text);
    return text ? std::optional<std::string>(text) : std::nullopt;
}

std::optional<double> number_at(DBusMessageIter it) {
    it = unwrap_variant(it);
    DBusBasicValue value{};
    switch (dbus_message_iter_get_arg_type(&it)) {
        case DBUS_TYPE_DOUBLE:
            dbus_message_iter_get_basic(&it, &value);
            return value.dbl;
        case DBUS_TYPE_INT32:
            dbus_message_iter_get_basic(&it, &value);
            return value.i32;
        case DBUS_TYPE_UINT32:
            dbus_message_iter_get_basic(&it, &value);
            return value.u32;
        case DBUS_TYPE_INT64:
            dbus_message_iter_get_basic(&it, &value);
            return static_cast<double>(value.i64);
        case DBUS_TYPE_UINT64:
            dbus_message_iter_get_basic(&it, &value);
            return static_cast<double>(value.u64);
        default:
            return std::nullopt;
    }
}

// An (so) structure.
std::optional<ObjectRef> object_at(DBusMessageIter it) {
    it = unwrap_variant(it);
    if (dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_STRUCT) return std::nullopt;
    DBusMessageIter field;
    dbus_message_iter_recurse(&it, &field);
    auto bus = string_at(field);
    if (!bus || !dbus_message_iter_next(&field)) return std::nullopt;
    auto path = string_at(field);
    if (!path) return std::nullopt;
    return ObjectRef{std::move(*bus), std::move(*path)};
}

template <typename Read>
void each_item(DBusMessage* reply, Read read) {
    DBusMessageIter it;
    if (!first_argument(reply, it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_ARRAY)
        return;
    DBusMessageIter item;
    dbus_message_iter_recurse(&it, &item);
    while (dbus_message_iter_get_arg_type(&item) != DBUS_TYPE_INVALID) {
        read(item);
        dbus_message_iter_next(&item);
    }
}

// Direct connections to applications, by bus name; null where an application offers none.
struct DirectConnections {
    std::mutex mutex;
    std::map<std::string, DBusConnection*> by_name;
};

DirectConnections& direct_connections() {
    static DirectConnections* d = new DirectConnections;
    return *d;
}

bool is_application_name(const char* name) {
    return name && name[0] == ':';
}

DBusConnection* open_direct(const std::string& name) {
    DBusConnection* bus = accessibility_bus();
    Message call =
        method_call({name, kRootPath}, "org.a11y.atspi.Application", "GetApplicationBusAddress");
    ErrorGuard e;
    Message reply(dbus_connection_send_with_reply_and_block(bus, call.get(), 1000, &e.error));
    std::string address = reply ? read_string(reply.get()).value_or("") : "";
    if (address.empty()) return nullptr;
    DBusConnection* direct = dbus_connection_open_private(address.c_str(), &e.error);
    if (direct) dbus_connection_set_exit_on_disconnect(direct, false);
    return direct;
}

// The application's own connection for calls to `name`, when it offers one: a call on it
// skips the bus daemon's relaying, which is half of every call's cost. Null: use the bus.
DBusConnection* direct_connection(const char* name) {
    if (!is_application_name(name)) return nullptr;
    DirectConnections& d = direct_connections();
    std::lock_guard lock(d.mutex);
    auto it = d.by_name.find(name);
    if (it != d.by_name.end() && it->second && !dbus_connection_get_is_connected(it->second)) {
        // The application has gone; its calls go to the bus, which says so.
        dbus_connection_unref(it->second);
        it->second = nullptr;
        return nullptr;
    }
    if (it != d.by_name.end()) return it->second;
    DBusConnection* direct = open_direct(name);
    d.by_name[name] = direct;
    return direct;
}

}  // namespace

DBusConnection* accessibility_bus() {
    static DBusConnection* bus = open_accessibility_bus();
    return bus;
}

bool toolkit_accessibility_enabled(bool enable) {
    ErrorGuard e;
    DBusConnection* session = dbus_bus_get_private(DBUS_BUS_SESSION, &e.error);
    if (!session) return false;
    const char* iface = "org.a11y.Status";
    const char* property = "IsEnabled";
    if (enable) {
        Message set(dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus",
                                                 DBUS_INTERFACE_PROPERTIES, "Set"));
        DBusMessageIter it, variant;
        dbus_message_iter_init_append(set.get(), &it);
        dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &iface);
        dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &property);
        dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "b", &variant);
        dbus_bool_t yes = true;
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &yes);
        dbus_message_iter_close_container(&it, &variant);
        Message(dbus_connection_send_with_reply_and_block(session, set.get(), 2000, &e.error));
        dbus_error_free(&e.error);
        dbus_error_init(&e.error);
    }
    Message get(dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus",
                                             DBUS_INTERFACE_PROPERTIES, "Get"));
    dbus_message_append_args(get.get(), DBUS_TYPE_STRING, &iface, DBUS_TYPE_STRING, &property,
                             DBUS_TYPE_INVALID);
    Message reply(dbus_connection_send_with_reply_and_block(session, get.get(), 2000, &e.error));
    bool enabled = reply && read_bool(reply.get()).value_or(false);
    dbus_connection_close(session);
    dbus_connection_unref(session);
    return enabled;
}

Message method_call(const ObjectRef& object, const char* interface, const char* method) {
    return Message(
        dbus_message_new_method_call(object.bus.c_str(), object.path.c_str(), interface, method));
}

AxCode code_of_dbus_error(std::string_view name) {
    // An application that does not answer in time, or that went away mid-call.
    if (name == DBUS_ERROR_NO_REPLY || name == DBUS_ERROR_TIMEOUT || name == DBUS_ERROR_TIMED_OUT ||
        name == DBUS_ERROR_DISCONNECTED)
        return ffi::kAxErrorCannotComplete;
    // The application has left the bus, or the object is gone from it.
    if (name == DBUS_ERROR_SERVICE_UNKNOWN || name == DBUS_ERROR_NAME_HAS_NO_OWNER ||
        name == "org.freedesktop.DBus.Error.UnknownObject")
        return ffi::kAxErrorInvalidElement;
    // The object does not have that interface or method: it lacks the attribute.
    if (name == DBUS_ERROR_UNKNOWN_METHOD ||
        name == "org.freedesktop.DBus.Error.UnknownInterface" ||
        name == "org.freedesktop.DBus.Error.UnknownProperty" || name == DBUS_ERROR_NOT_SUPPORTED)
        return ffi::kAxErrorAttributeUnsupported;
    if (name == DBUS_ERROR_ACCESS_DENIED || name == DBUS_ERROR_AUTH_FAILED)
        return ffi::kAxErrorApiDisabled;
    if (name == DBUS_ERROR_INVALID_ARGS) return ffi::kAxErrorIllegalArgument;
    return ffi::kAxErrorFailure;
}

std::vector<Reply> call_all(std::vector<Message> calls, int timeout_ms) {
    std::vector<Reply> replies;
    replies.reserve(calls.size());
    DBusConnection* bus = accessibility_bus();
    std::vector<DBusPendingCall*> pending(calls.size(), nullptr);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (!bus || !calls[i]) continue;
        DBusConnection* to = direct_connection(dbus_message_get_destination(calls[i].get()));
        if (to) dbus_message_set_destination(calls[i].get(), nullptr);
        dbus_connection_send_with_reply(to ? to : bus, calls[i].get(), &pending[i], timeout_ms);
    }
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (!pending[i]) {
            replies.push_back(
                std::unexpected(bus ? ffi::kAxErrorFailure : ffi::kAxErrorApiDisabled));
            continue;
        }
        dbus_pending_call_block(pending[i]);
        Message reply(dbus_pending_call_steal_reply(pending[i]));
        dbus_pending_call_unref(pending[i]);
        if (!reply) {
            replies.push_back(std::unexpected(ffi::kAxErrorCannotComplete));
        } else if (dbus_message_get_type(reply.get()) == DBUS_MESSAGE_TYPE_ERROR) {
            const char* name = dbus_message_get_error_name(reply.get());
            replies.push_back(std::unexpected(code_of_dbus_error(name ? name : "")));
        } else {
            replies.push_back(std::move(reply));
        }
    }
    return replies;
}

Reply call_one(Message call, int timeout_ms) {
    std::vector<Message> calls;
    calls.push_back(std::move(call));
    return std::move(call_all(std::move(calls), timeout_ms).front());
}

void append_string(DBusMessage* message, const char* text) {
    dbus_message_append_args(message, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
}

void append_u32(DBusMessage* message, std::uint32_t value) {
    dbus_uint32_t v = value;
    dbus_message_append_args(message, DBUS_TYPE_UINT32, &v, DBUS_TYPE_INVALID);
}

void append_i32(DBusMessage* message, std::int32_t value) {
    dbus_int32_t v = value;
    dbus_message_append_args(message, DBUS_TYPE_INT32, &v, DBUS_TYPE_INVALID);
}

void append_property_double(DBusMessage* message, const char* interface, const char* name,
                            double value) {
    DBusMessageIter it, variant;
    dbus_message_iter_init_append(message, &it);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &interface);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &name);
    dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "d", &variant);
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_DOUBLE, &value);
    dbus_message_iter_close_container(&it, &variant);
}

std::optional<std::string> read_string(DBusMessage* reply) {
    DBusMessageIter it;
    if (!first_argument(reply, it)) return std::nullopt;
    return string_at(it);
}

std::optional<std::uint32_t> read_u32(DBusMessage* reply) {
    DBusMessageIter it;
    if (!first_argument(reply, it)) return std::nullopt;
    auto n = number_at(it);
    if (!n) return std::nullopt;
    return static_cast<std::uint32_t>(*n);
}

std::optional<std::int32_t> read_i32(DBusMessage* reply) {
    DBusMessageIter it;
    if (!first_argument(reply, it)) return std::nullopt;
    auto n = number_at(it);
    if (!n) return std::nullopt;
    return static_cast<std::int32_t>(*n);
}

std::optional<bool> read_bool(DBusMessage* reply) {
    DBusMessageIter it;
    if (!first_argument(reply, it)) return std::nullopt;
    it = unwrap_variant(it);
    if (dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_BOOLEAN) return std::nullopt;
    dbus_bool_t value = false;
    dbus_message_iter_get_basic(&it, &value);
    return value != 0;
}

std::optional<ObjectRef> read_object(DBusMessage* reply) {
    DBusMessageIter it;
    if (!first_argument(reply, it)) return std::nullopt;
    return object_at(it);
}

std::vector<ObjectRef> read_objects(DBusMessage* reply) {
    std::vector<ObjectRef> out;
    each_item(reply, [&](DBusMessageIter item) {
        if (auto object = object_at(item)) out.push_back(std::move(*object));
    });
    return out;
}

std::vector<std::uint32_t> read_u32_array(DBusMessage* reply) {
    std::vector<std::uint32_t> out;
    each_item(reply, [&](DBusMessageIter item) {
        if (auto n = number_at(item)) out.push_back(static_cast<std::uint32_t>(*n));
    });
    return out;
}

std::vector<std::string> read_string_array(DBusMessage* reply) {
    std::vector<std::string> out;
    each_item(reply, [&](DBusMessageIter item) {
        if (auto text = string_at(item)) out.push_back(std::move(*text));
    });
    return out;
}

std::map<std::string, std::string> read_string_map(DBusMessage* reply) {
    std::map<std::string, std::string> out;
    each_item(reply, [&](DBusMessageIter entry) {
        if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_DICT_ENTRY) return;
        DBusMessageIter field;
        dbus_message_iter_recurse(&entry, &field);
        auto key = string_at(field);
        if (!key || !dbus_message_iter_next(&field)) return;
        if (auto value = string_at(field)) out[*key] = std::move(*value);
    });
    return out;
}

std::optional<std::array<std::int32_t, 4>> read_i32_quad(DBusMessage* reply) {
    DBusMessageIter it;
    if (!first_argument(reply, it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_STRUCT)
        return std::nullopt;
    DBusMessageIter field;
    dbus_message_iter_recurse(&it, &field);
    std::array<std::int32_t, 4> out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto n = number_at(field);
        if (!n) return std::nullopt;
        out[i] = static_cast<std::int32_t>(*n);
        if (i + 1 < out.size() && !dbus_message_iter_next(&field)) return std::nullopt;
    }
    return out;
}

std::optional<std::array<std::int32_t, 2>> read_i32_pair(DBusMessage* reply) {
    DBusMessageIter it;
    if (!first_argument(reply, it)) return std::nullopt;
    auto start = number_at(it);
    if (!start || !dbus_message_iter_next(&it)) return std::nullopt;
    auto end = number_at(it);
    if (!end) return std::nullopt;
    return std::array<std::int32_t, 2>{static_cast<std::int32_t>(*start),
                                       static_cast<std::int32_t>(*end)};
}

std::vector<std::string> read_action_names(DBusMessage* reply) {
    std::vector<std::string> out;
    each_item(reply, [&](DBusMessageIter action) {
        if (dbus_message_iter_get_arg_type(&action) != DBUS_TYPE_STRUCT) return;
        DBusMessageIter field;
        dbus_message_iter_recurse(&action, &field);
        out.push_back(string_at(field).value_or(""));
    });
    return out;
}

std::map<std::string, Property> read_properties(DBusMessage* reply) {
    std::map<std::string, Property> out;
    each_item(reply, [&](DBusMessageIter entry) {
        if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_DICT_ENTRY) return;
        DBusMessageIter field;
        dbus_message_iter_recurse(&entry, &field);
        auto key = string_at(field);
        if (!key || !dbus_message_iter_next(&field)) return;
        Property& p = out[*key];
        p.text = string_at(field);
        p.number = number_at(field);
        p.object = object_at(field);
    });
    return out;
}

Property read_property(DBusMessage* reply) {
    DBusMessageIter it;
    if (!first_argument(reply, it)) return {};
    return {string_at(it), number_at(it), object_at(it)};
}

}  // namespace platform::linux_desktop
