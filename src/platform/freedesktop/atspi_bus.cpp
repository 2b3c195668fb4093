// The connection to the accessibility bus, batched calls and reply readers.
#include "platform/freedesktop/atspi_bus.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

namespace platform::linux_desktop {

namespace ffi = computer::ffi;

namespace {

struct ErrorGuard {
    DBusError error;
    ErrorGuard() { dbus_error_init(&error); }
    ~ErrorGuard() { dbus_error_free(&error); }
};

// The session bus, when its address is known. Without DBUS_SESSION_BUS_ADDRESS libdbus
// would launch a session bus of its own (X11 autolaunch) that outlives the helper and
// inherits the signal mask of the calling thread: none is launched, and accessibility is
// unavailable (see `kNoSessionBusMessage`).
DBusConnection* open_session_bus(DBusError* error) {
    if (!session_bus_address_known()) return nullptr;
    return dbus_bus_get_private(DBUS_BUS_SESSION, error);
}

// The address the session bus's accessibility service gives; empty without one.
std::string address_from_session_bus() {
    ErrorGuard e;
    DBusConnection* session = open_session_bus(&e.error);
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

// A property's value by its type: text, an object or a number.
Property property_at(DBusMessageIter it) {
    it = unwrap_variant(it);
    Property property;
    switch (dbus_message_iter_get_arg_type(&it)) {
        case DBUS_TYPE_STRING:
        case DBUS_TYPE_OBJECT_PATH:
            property.text = string_at(it);
            break;
        case DBUS_TYPE_STRUCT:
            property.object = object_at(it);
            break;
        default:
            property.number = number_at(it);
    }
    return property;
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
    Message call(dbus_message_new_method_call(name.c_str(), kRootPath, "org.a11y.atspi.Application",
                                              "GetApplicationBusAddress"));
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
    if (!is_application_name(name) || !accessibility_bus()) return nullptr;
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

// Applications whose call timed out, by bus name, each with a ping that stays outstanding
// until the application answers again. Until it does, calls to it fail at once as a timeout:
// a stopped or busy application costs one timeout, not one per call.
struct HungApplications {
    struct Hung {
        DBusPendingCall* ping = nullptr;
        std::chrono::steady_clock::time_point looked;  // when it was last waited for
    };
    std::mutex mutex;
    std::map<std::string, Hung> by_name;
};

HungApplications& hung_applications() {
    static HungApplications* h = new HungApplications;
    return *h;
}

// How long a hung application's ping is waited for, at most once in every `kLookAgain`: an
// application that has just come back is seen at once, one that has not costs little.
constexpr auto kPingWait = std::chrono::milliseconds(50);
constexpr auto kLookAgain = std::chrono::seconds(1);

bool is_timeout(std::string_view error_name) {
    return error_name == DBUS_ERROR_NO_REPLY || error_name == DBUS_ERROR_TIMEOUT ||
           error_name == DBUS_ERROR_TIMED_OUT;
}

void mark_hung(const std::string& name, DBusConnection* via) {
    if (name.empty() || !via) return;
    HungApplications& h = hung_applications();
    std::lock_guard lock(h.mutex);
    if (h.by_name.contains(name)) return;
    Message ping(dbus_message_new_method_call(name.c_str(), "/", DBUS_INTERFACE_PEER, "Ping"));
    if (via != accessibility_bus()) dbus_message_set_destination(ping.get(), nullptr);
    DBusPendingCall* pending = nullptr;
    if (!ping ||
        !dbus_connection_send_with_reply(via, ping.get(), &pending, DBUS_TIMEOUT_INFINITE) ||
        !pending)
        return;
    // Not looked at yet: the first call after the timeout waits a moment for the ping.
    h.by_name[name] = {pending, {}};
}

bool still_marked(const std::string& name) {
    HungApplications& h = hung_applications();
    std::lock_guard lock(h.mutex);
    return h.by_name.contains(name);
}

// Reads what arrives on `via` until the ping is answered or `wait` has passed.
void read_for_ping(DBusConnection* via, DBusPendingCall* ping, std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (!dbus_connection_read_write(via, static_cast<int>(std::max<long>(left.count(), 0))))
            return;
        while (dbus_connection_dispatch(via) == DBUS_DISPATCH_DATA_REMAINS) {
        }
        if (dbus_pending_call_get_completed(ping) || left.count() <= 0) return;
    }
}

// Whether `name` let a call time out and has not answered its ping since (nor left).
bool still_hung(const std::string& name, DBusConnection* via) {
    HungApplications& h = hung_applications();
    std::lock_guard lock(h.mutex);
    auto it = h.by_name.find(name);
    if (it == h.by_name.end()) return false;
    HungApplications::Hung& hung = it->second;
    if (!dbus_pending_call_get_completed(hung.ping)) {
        const auto now = std::chrono::steady_clock::now();
        const bool look = now - hung.looked >= kLookAgain;
        if (look) hung.looked = now;
        read_for_ping(via, hung.ping, look ? kPingWait : std::chrono::milliseconds(0));
    }
    if (!dbus_pending_call_get_completed(hung.ping)) return true;
    dbus_pending_call_unref(hung.ping);
    h.by_name.erase(it);
    return false;
}

}  // namespace

DBusConnection* accessibility_bus() {
    static DBusConnection* bus = open_accessibility_bus();
    return bus;
}

bool session_bus_address_known() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address && *address;
}

namespace {

// The session bus, connected once and kept: whether toolkits are asked to be accessible is
// looked up at every capture and action, and each new connection costs a handshake with the
// bus. Connected again once the bus has dropped it; a bus going away never ends the helper.
// Held with its lock for each use.
struct KeptSessionBus {
    std::mutex mutex;
    DBusConnection* connection = nullptr;
};

DBusConnection* kept_session_bus(KeptSessionBus& kept) {
    if (kept.connection && !dbus_connection_get_is_connected(kept.connection)) {
        dbus_connection_unref(kept.connection);
        kept.connection = nullptr;
    }
    if (!kept.connection) {
        dbus_threads_init_default();
        ErrorGuard e;
        kept.connection = open_session_bus(&e.error);
        if (kept.connection) dbus_connection_set_exit_on_disconnect(kept.connection, false);
    }
    return kept.connection;
}

}  // namespace

bool toolkit_accessibility_enabled(bool enable) {
    static KeptSessionBus* kept = new KeptSessionBus;
    std::lock_guard lock(kept->mutex);
    DBusConnection* session = kept_session_bus(*kept);
    if (!session) return false;
    ErrorGuard e;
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
    return reply && read_bool(reply.get()).value_or(false);
}

namespace {

thread_local std::uint64_t timeouts_met = 0;

Reply timed_out(const std::string& name, DBusConnection* via) {
    ++timeouts_met;
    mark_hung(name, via);
    return std::unexpected(ffi::kAxErrorCannotComplete);
}

// What one awaited reply means; a timeout marks its application as hung.
Reply reply_of(Message reply, const std::string& name, DBusConnection* via) {
    if (!reply) return timed_out(name, via);
    if (dbus_message_get_type(reply.get()) != DBUS_MESSAGE_TYPE_ERROR) return reply;
    const char* error = dbus_message_get_error_name(reply.get());
    std::string_view error_name = error ? error : "";
    if (is_timeout(error_name)) return timed_out(name, via);
    return std::unexpected(code_of_dbus_error(error_name));
}

// One call of a batch, sent without a pending call (libdbus builds every pending call's
// timeout error in advance, which costs more than the call itself): its reply is taken off
// its connection by serial.
struct SentCall {
    DBusConnection* via = nullptr;
    dbus_uint32_t serial = 0;
    std::chrono::steady_clock::time_point deadline;
    bool unsent_in_time = false;  // its bytes could not all be written by the deadline
};

// The batch's calls and the replies taken off a connection before their turn, by connection
// and serial (serials count on each connection apart).
using SentKey = std::pair<DBusConnection*, dbus_uint32_t>;
using Arrived = std::map<SentKey, Message>;

// Moves what has arrived on `via` from its queue: the batch's replies into `arrived`, the
// rest (a hung application's ping, signals) to libdbus's own dispatching.
void take_arrived(DBusConnection* via, const std::set<SentKey>& serials, Arrived& arrived) {
    while (DBusMessage* message = dbus_connection_borrow_message(via)) {
        const dbus_uint32_t serial = dbus_message_get_reply_serial(message);
        if (serial != 0 && serials.contains({via, serial})) {
            dbus_connection_steal_borrowed_message(via, message);
            arrived[{via, serial}] = Message(message);
            continue;
        }
        dbus_connection_return_message(via, message);
        dbus_connection_dispatch(via);
    }
}

// How long to let replies gather before reading, when `coming` are still to come: an
// application answers a batch's calls one after the other, and each wake-up to read costs a
// poll and two reads whether it finds one reply or ten. A few tens of microseconds a reply
// (about what a toolkit takes to answer one) keeps the wait short of what the batch takes.
std::chrono::microseconds gathering_time(std::size_t coming) {
    constexpr std::chrono::microseconds kPerReply{50}, kMost{2000};
    if (coming < 2) return std::chrono::microseconds(0);
    return std::min(kMost, kPerReply * static_cast<long>(coming));
}

// Waits for one reply of a batch until its deadline, counted from its own send, so once one
// call to an application timed out, its other calls in the batch are given up without
// waiting. `coming` replies of the batch (this one among them) have not arrived yet.
Reply await_reply(const SentCall& call, const std::string& name, const std::set<SentKey>& serials,
                  std::size_t coming, Arrived& arrived, std::set<std::string>& timed_out_now) {
    const bool give_up = timed_out_now.contains(name);
    for (;;) {
        take_arrived(call.via, serials, arrived);
        if (auto it = arrived.find({call.via, call.serial}); it != arrived.end()) {
            Message message = std::move(it->second);
            arrived.erase(it);
            return reply_of(std::move(message), name, call.via);
        }
        if (!dbus_connection_get_is_connected(call.via))
            return std::unexpected(code_of_dbus_error(DBUS_ERROR_DISCONNECTED));
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            call.deadline - std::chrono::steady_clock::now());
        const bool last_look = give_up || left.count() <= 0;
        if (!last_look) {
            const auto gather =
                gathering_time(coming > arrived.size() ? coming - arrived.size() : 0);
            if (gather.count() > 0 && gather < left) std::this_thread::sleep_for(gather);
        }
        dbus_connection_read_write(call.via, last_look ? 0 : static_cast<int>(left.count()));
        if (!last_look) continue;
        take_arrived(call.via, serials, arrived);
        if (arrived.contains({call.via, call.serial})) continue;
        Reply reply = timed_out(name, call.via);
        if (still_marked(name)) timed_out_now.insert(name);
        return reply;
    }
}

// One batch at a time takes replies off the connections, so that no batch takes another's.
std::mutex& batch_mutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

// Where a call built for an application's own connection, which carries no destination, keeps
// the application's name.
dbus_int32_t application_name_slot() {
    static dbus_int32_t slot = [] {
        dbus_int32_t allocated = -1;
        dbus_message_allocate_data_slot(&allocated);
        return allocated;
    }();
    return slot;
}

void set_application_name(DBusMessage* call, const std::string& name) {
    char* kept = strdup(name.c_str());
    if (kept && !dbus_message_set_data(call, application_name_slot(), kept, std::free))
        std::free(kept);
}

// The application a call is for, and whether the call names it as its destination. Asking a
// message for its destination searches its header, dearer than sending it: the name kept with
// a call built for the application's own connection answers first.
struct CallTarget {
    std::string name;
    bool has_destination = false;
};

CallTarget target_of(DBusMessage* call) {
    if (const auto* kept =
            static_cast<const char*>(dbus_message_get_data(call, application_name_slot())))
        return {kept, false};
    const char* destination = dbus_message_get_destination(call);
    return {destination ? destination : "", destination != nullptr};
}

// The connection a call goes on: the application's own when it has one, else the bus. A call
// built for an application's own connection that has closed since is given its destination
// back, so that the bus answers it.
DBusConnection* connection_for(DBusMessage* call, const CallTarget& target) {
    DBusConnection* direct = direct_connection(target.name.c_str());
    if (direct) {
        if (target.has_destination) dbus_message_set_destination(call, nullptr);
        return direct;
    }
    if (!target.has_destination && !target.name.empty())
        dbus_message_set_destination(call, target.name.c_str());
    return accessibility_bus();
}

}  // namespace

Message method_call(const ObjectRef& object, const char* interface, const char* method) {
    // A call for an application's own connection is built without a destination, which that
    // connection does not route by: taking the destination out of a built message rewrites its
    // whole header, dearer than the rest of the call.
    const bool direct = direct_connection(object.bus.c_str()) != nullptr;
    Message call(dbus_message_new_method_call(direct ? nullptr : object.bus.c_str(),
                                              object.path.c_str(), interface, method));
    if (call && direct) set_application_name(call.get(), object.bus);
    return call;
}

WireCall wire_call(const ObjectRef& object, const char* interface, const char* method) {
    return WireCall(object.bus, object.path, interface, method);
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

namespace {

// The serials of the calls written here start high above those libdbus gives the messages it
// sends itself (its pings and blocking calls count up from 1), so that no reply is taken for
// the wrong call.
dbus_uint32_t next_serial() {
    static std::atomic<dbus_uint32_t> serial{0x8000'0000u};
    dbus_uint32_t out = serial.fetch_add(1);
    if (out < 0x8000'0000u) {  // wrapped around after two thousand million calls
        serial = 0x8000'0001u;
        out = 0x8000'0000u;
    }
    return out;
}

// Where a call goes and for which application; false when it cannot be sent (a message libdbus
// could not build, a name D-Bus does not allow).
bool route(Call& call, DBusConnection* bus, std::string& name, DBusConnection*& via) {
    if (Message* message = call.built()) {
        if (!*message) return false;
        CallTarget target = target_of(message->get());
        via = connection_for(message->get(), target);
        name = std::move(target.name);
        return true;
    }
    const WireCall& wire = *call.written();
    if (!wire.valid()) return false;
    name = wire.bus();
    DBusConnection* direct = direct_connection(name.c_str());
    via = direct ? direct : bus;
    return true;
}

// The call's bytes with `serial`: empty when they cannot be had.
std::string bytes_of(Call& call, dbus_uint32_t serial, bool on_bus) {
    if (const WireCall* wire = call.written()) return wire->bytes(serial, on_bus);
    DBusMessage* message = call.built()->get();
    dbus_message_set_serial(message, serial);
    return marshalled(message);
}

// The calls of a batch for one connection, their bytes in one buffer.
struct Outgoing {
    DBusConnection* via = nullptr;
    std::string bytes;
    std::vector<std::size_t> calls;
};

struct Written {
    std::size_t bytes = 0;
    bool timed_out = false;
};

// Writes the buffer to the socket `fd` by `deadline`, in one system call when the socket takes
// it whole.
Written write_all(int fd, std::string_view bytes, std::chrono::steady_clock::time_point deadline) {
    Written out;
    while (out.bytes < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + out.bytes, bytes.size() - out.bytes,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            out.bytes += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return out;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            out.timed_out = true;
            return out;
        }
        pollfd writable{fd, POLLOUT, 0};
        ::poll(&writable, 1, static_cast<int>(left.count()));
    }
    return out;
}

// Sends the calls through libdbus, each with the serial it was given here.
void send_through_libdbus(const Outgoing& out, std::vector<Call>& calls,
                          std::vector<SentCall>& sent, std::set<SentKey>& serials) {
    for (std::size_t i : out.calls) {
        Message message;
        if (Message* built = calls[i].built()) {
            message = std::move(*built);
        } else {
            const std::string bytes =
                calls[i].written()->bytes(sent[i].serial, out.via == accessibility_bus());
            ErrorGuard e;
            message.reset(
                dbus_message_demarshal(bytes.data(), static_cast<int>(bytes.size()), &e.error));
        }
        if (message && dbus_connection_send(out.via, message.get(), nullptr))
            serials.insert({out.via, sent[i].serial});
        else
            sent[i].serial = 0;
    }
}

// Sends a connection's calls: written on its socket as one buffer, or through libdbus while
// the connection is still authenticating (libdbus finishes that on its own) or has messages of
// its own still to send, which must not be cut into. A write cut short in a message leaves the
// connection unusable, so it is closed: its application's calls then go through the bus.
void send_outgoing(const Outgoing& out, std::vector<Call>& calls, std::vector<SentCall>& sent,
                   std::set<SentKey>& serials) {
    int fd = -1;
    if (!dbus_connection_get_is_authenticated(out.via) ||
        dbus_connection_has_messages_to_send(out.via) ||
        !dbus_connection_get_socket(out.via, &fd) || fd < 0)
        return send_through_libdbus(out, calls, sent, serials);
    const Written written = write_all(fd, out.bytes, sent[out.calls.front()].deadline);
    const bool whole = written.bytes == out.bytes.size();
    for (std::size_t i : out.calls) {
        if (whole) {
            serials.insert({out.via, sent[i].serial});
        } else {
            sent[i].serial = 0;
            sent[i].unsent_in_time = written.timed_out;
        }
    }
    if (!whole && (written.bytes > 0 || !written.timed_out)) dbus_connection_close(out.via);
}

// Routes, numbers and sends the calls that are not for hung applications, grouped by the
// connection they go on; the serials sent.
std::set<SentKey> send_calls(std::vector<Call>& calls, std::vector<SentCall>& sent,
                             const std::vector<bool>& hung, int timeout_ms) {
    DBusConnection* bus = accessibility_bus();
    std::vector<Outgoing> outgoing;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (!sent[i].via || hung[i]) continue;
        sent[i].deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        sent[i].serial = next_serial();
        std::string bytes = bytes_of(calls[i], sent[i].serial, sent[i].via == bus);
        if (bytes.empty()) {
            sent[i].serial = 0;
            continue;
        }
        auto out = std::find_if(outgoing.begin(), outgoing.end(),
                                [&](const Outgoing& o) { return o.via == sent[i].via; });
        if (out == outgoing.end()) out = outgoing.insert(outgoing.end(), {sent[i].via, {}, {}});
        out->bytes += bytes;
        out->calls.push_back(i);
    }
    std::set<SentKey> serials;
    for (Outgoing& out : outgoing) send_outgoing(out, calls, sent, serials);
    return serials;
}

}  // namespace

std::vector<Reply> call_all(std::vector<Call> calls, int timeout_ms) {
    std::lock_guard batch(batch_mutex());
    DBusConnection* bus = accessibility_bus();
    std::vector<std::string> names(calls.size());
    std::vector<SentCall> sent(calls.size());
    std::vector<bool> hung(calls.size(), false);
    // Whether each application is hung is settled before anything is sent: looking reads and
    // dispatches what its connection has received.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (!bus || !route(calls[i], bus, names[i], sent[i].via)) continue;
        hung[i] = still_hung(names[i], sent[i].via);
    }
    const std::set<SentKey> serials = send_calls(calls, sent, hung, timeout_ms);
    std::vector<Reply> replies;
    replies.reserve(calls.size());
    Arrived arrived;
    std::set<std::string> timed_out_now;
    std::size_t coming = serials.size();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (hung[i]) {
            ++timeouts_met;
            replies.push_back(std::unexpected(ffi::kAxErrorCannotComplete));
        } else if (sent[i].unsent_in_time) {
            replies.push_back(timed_out(names[i], bus));
        } else if (sent[i].serial == 0) {
            replies.push_back(
                std::unexpected(bus ? ffi::kAxErrorFailure : ffi::kAxErrorApiDisabled));
        } else {
            replies.push_back(
                await_reply(sent[i], names[i], serials, coming, arrived, timed_out_now));
            if (serials.contains({sent[i].via, sent[i].serial})) --coming;
        }
    }
    return replies;
}

std::vector<Reply> call_all(std::vector<Message> calls, int timeout_ms) {
    std::vector<Call> each;
    each.reserve(calls.size());
    for (Message& call : calls) each.emplace_back(std::move(call));
    return call_all(std::move(each), timeout_ms);
}

std::uint64_t timeouts_on_this_thread() {
    return timeouts_met;
}

Reply call_one(Call call, int timeout_ms) {
    std::vector<Call> calls;
    calls.push_back(std::move(call));
    return std::move(call_all(std::move(calls), timeout_ms).front());
}

Reply call_one(Message call, int timeout_ms) {
    return call_one(Call(std::move(call)), timeout_ms);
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

std::string marshalled(DBusMessage* message) {
    char* data = nullptr;
    int length = 0;
    if (!dbus_message_marshal(message, &data, &length) || !data) return {};
    std::string out(data, static_cast<std::size_t>(length));
    dbus_free(data);
    return out;
}

std::optional<std::string> read_string(DBusMessage* reply) {
    DBusMessageIter it;
    if (!first_argument(reply, it)) return std::nullopt;
    return string_at(it);
}

namespace {

// The reply's first argument as a number of type T.
template <typename T>
std::optional<T> read_number(DBusMessage* reply) {
    DBusMessageIter it;
    if (!first_argument(reply, it)) return std::nullopt;
    auto n = number_at(it);
    if (!n) return std::nullopt;
    return static_cast<T>(*n);
}

}  // namespace

std::optional<std::uint32_t> read_u32(DBusMessage* reply) {
    return read_number<std::uint32_t>(reply);
}

std::optional<std::int32_t> read_i32(DBusMessage* reply) {
    return read_number<std::int32_t>(reply);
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
        out[*key] = property_at(field);
    });
    return out;
}

Property read_property(DBusMessage* reply) {
    DBusMessageIter it;
    if (!first_argument(reply, it)) return {};
    return {string_at(it), number_at(it), object_at(it)};
}

}  // namespace platform::linux_desktop
