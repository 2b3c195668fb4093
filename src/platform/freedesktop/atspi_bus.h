// The accessibility bus: the one private connection to it, method calls sent in batches, and
// readers for the reply shapes the accessibility interfaces use.
//
// The bus's address comes from AT_SPI_BUS_ADDRESS when set, else from the session bus's
// accessibility service (org.a11y.Bus); the session bus is only ever the one
// DBUS_SESSION_BUS_ADDRESS names. A batch is sent at once and its replies are awaited
// together, so a batch of n calls to one application costs one round trip plus the
// application's own work, not n round trips. Failures come back as the accessibility error
// numbers the core knows (see `code_of_dbus_error`). Safe on any thread: one batch at a time
// sends and awaits its calls. Private to the Linux platforms.
#pragma once

#include <dbus/dbus.h>

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "computer/ffi/accessibility.h"
#include "platform/freedesktop/atspi_wire_call.h"

namespace platform::linux_desktop {

using computer::ffi::AxCode;

struct MessageUnref {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// A reply, or the accessibility code its failure means.
using Reply = std::expected<Message, AxCode>;

// An object on the bus: the bus name of its application and its object path.
struct ObjectRef {
    std::string bus;
    std::string path;
    bool operator==(const ObjectRef&) const = default;
};

inline constexpr const char* kAccessibleInterface = "org.a11y.atspi.Accessible";
inline constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
// The path an application answers with for "no object".
inline constexpr const char* kNullPath = "/org/a11y/atspi/null";

// The connection to the accessibility bus; null when it cannot be reached.
DBusConnection* accessibility_bus();

// Whether DBUS_SESSION_BUS_ADDRESS names the session bus. Without it the helper reaches no
// bus at all: it never launches one of its own.
bool session_bus_address_known();
inline constexpr const char* kNoSessionBusMessage =
    "DBUS_SESSION_BUS_ADDRESS is not set, so the accessibility bus cannot be found and "
    "accessibility is unavailable; start the helper from the desktop session";

// Whether toolkits are asked to be accessible (org.a11y.Status IsEnabled on the session
// bus); with `enable`, asks for it first. False when the session bus cannot be reached.
bool toolkit_accessibility_enabled(bool enable);

// A method call to `object`; arguments are appended by the caller.
Message method_call(const ObjectRef& object, const char* interface, const char* method);

// A call of a batch: a message libdbus built, or one written straight as bytes (the cheaper
// form, for calls whose arguments are numbers and strings). Not a std::variant: g++ 12 warns
// of a variant holding a unique_ptr read uninitialized, in correct code, as it inlines.
class Call {
  public:
    Call(Message built) : built_(std::move(built)) {}
    Call(WireCall written) : written_(std::make_unique<WireCall>(std::move(written))) {}

    // The message libdbus built (null when it could not); nullptr for a call written as bytes.
    Message* built() { return written_ ? nullptr : &built_; }
    // The call written as bytes; nullptr for one libdbus built.
    const WireCall* written() const { return written_.get(); }

  private:
    Message built_;
    std::unique_ptr<WireCall> written_;
};

// A call to `object` written as bytes; its arguments follow (`.u32(0)`, ...).
WireCall wire_call(const ObjectRef& object, const char* interface, const char* method);

// Sends every call, the calls to one connection in one write, then waits for each reply, each
// at most `timeout_ms` from the send. An application that let a call time out is not waited on
// again until it answers a ping: its calls fail at once with `kAxErrorCannotComplete`.
std::vector<Reply> call_all(std::vector<Call> calls, int timeout_ms);
std::vector<Reply> call_all(std::vector<Message> calls, int timeout_ms);
// The calls of this thread that timed out or were failed at once for it, so far.
std::uint64_t timeouts_on_this_thread();
Reply call_one(Message call, int timeout_ms);
Reply call_one(Call call, int timeout_ms);

// The accessibility code a D-Bus error name means.
AxCode code_of_dbus_error(std::string_view name);

// --- appending arguments ---

void append_string(DBusMessage* message, const char* text);
void append_u32(DBusMessage* message, std::uint32_t value);
void append_i32(DBusMessage* message, std::int32_t value);
// A property write: interface name, property name and a variant holding `value`.
void append_property_double(DBusMessage* message, const char* interface, const char* name,
                            double value);

// The message's bytes as D-Bus sends them; empty when they cannot be had.
std::string marshalled(DBusMessage* message);

// --- reading replies (each reads the reply's first argument; absent on a shape mismatch) ---

std::optional<std::string> read_string(DBusMessage* reply);
std::optional<std::uint32_t> read_u32(DBusMessage* reply);
std::optional<std::int32_t> read_i32(DBusMessage* reply);
std::optional<bool> read_bool(DBusMessage* reply);
std::optional<ObjectRef> read_object(DBusMessage* reply);
std::vector<ObjectRef> read_objects(DBusMessage* reply);
std::vector<std::uint32_t> read_u32_array(DBusMessage* reply);
std::vector<std::string> read_string_array(DBusMessage* reply);
std::map<std::string, std::string> read_string_map(DBusMessage* reply);
// An (iiii) structure, as extents and ranges are sent.
std::optional<std::array<std::int32_t, 4>> read_i32_quad(DBusMessage* reply);
// Two leading int arguments (a selection's start and end).
std::optional<std::array<std::int32_t, 2>> read_i32_pair(DBusMessage* reply);
// The action names of an a(sss) list of actions, in order.
std::vector<std::string> read_action_names(DBusMessage* reply);

// One property value of a GetAll reply.
struct Property {
    std::optional<std::string> text;
    std::optional<double> number;
    std::optional<ObjectRef> object;
};
std::map<std::string, Property> read_properties(DBusMessage* reply);
// The value of a Get reply.
Property read_property(DBusMessage* reply);

}  // namespace platform::linux_desktop
