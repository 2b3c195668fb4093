// Calls written straight as D-Bus bytes: libdbus reads each one back as the message it would
// have built itself, and names or arguments D-Bus does not allow are refused before sending.
#include <gtest/gtest.h>

#include <dbus/dbus.h>

#include <variant>
#include <vector>

#include "platform/freedesktop/atspi_wire_call.h"

namespace {

using platform::linux_desktop::WireCall;

using Argument = std::variant<std::uint32_t, std::int32_t, std::string>;

struct MessageUnref {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

Message demarshalled(const std::string& bytes) {
    DBusError error;
    dbus_error_init(&error);
    Message message(dbus_message_demarshal(bytes.data(), static_cast<int>(bytes.size()), &error));
    EXPECT_TRUE(message) << (error.message ? error.message : "");
    dbus_error_free(&error);
    return message;
}

std::vector<Argument> arguments_of(DBusMessage* message) {
    std::vector<Argument> out;
    DBusMessageIter it;
    if (!dbus_message_iter_init(message, &it)) return out;
    do {
        DBusBasicValue value{};
        const int type = dbus_message_iter_get_arg_type(&it);
        dbus_message_iter_get_basic(&it, &value);
        if (type == DBUS_TYPE_UINT32) out.emplace_back(std::uint32_t(value.u32));
        if (type == DBUS_TYPE_INT32) out.emplace_back(std::int32_t(value.i32));
        if (type == DBUS_TYPE_STRING) out.emplace_back(std::string(value.str));
    } while (dbus_message_iter_next(&it));
    return out;
}

TEST(AtspiWireCall, LibdbusReadsEachCallAsTheMessageItNames) {
    struct Case {
        const char* path;
        const char* interface;
        const char* method;
        std::vector<Argument> arguments;
        const char* signature;
    };
    const Case cases[] = {
        {"/org/a11y/atspi/accessible/root", "org.a11y.atspi.Accessible", "GetChildren", {}, ""},
        {"/org/a11y/atspi/accessible/42", "org.a11y.atspi.Component", "GetExtents", {0u}, "u"},
        {"/org/a11y/atspi/accessible/7", "org.a11y.atspi.Text", "GetText", {0, -1}, "ii"},
        {"/",
         "org.freedesktop.DBus.Properties",
         "Get",
         {std::string("org.a11y.atspi.Value"), std::string("CurrentValue")},
         "ss"},
        // A string after a number, and a number after a string, each aligned.
        {"/a/b",
         "org.a11y.atspi.Text",
         "GetSelection",
         {std::string("x"), 5u, std::string("")},
         "sus"},
        {"/a", "org.a11y.atspi.Text", "GetText", {std::string("h\xc3\xa9"), -7}, "si"},
    };
    for (const Case& c : cases) {
        for (bool with_destination : {false, true}) {
            SCOPED_TRACE(std::string(c.method) + (with_destination ? " with destination" : ""));
            WireCall call(":1.42", c.path, c.interface, c.method);
            for (const Argument& argument : c.arguments) {
                if (auto* u = std::get_if<std::uint32_t>(&argument)) call.u32(*u);
                if (auto* i = std::get_if<std::int32_t>(&argument)) call.i32(*i);
                if (auto* s = std::get_if<std::string>(&argument)) call.string(*s);
            }
            ASSERT_TRUE(call.valid());
            Message message = demarshalled(call.bytes(77, with_destination));
            ASSERT_TRUE(message);
            EXPECT_EQ(dbus_message_get_type(message.get()), DBUS_MESSAGE_TYPE_METHOD_CALL);
            EXPECT_EQ(dbus_message_get_serial(message.get()), 77u);
            EXPECT_FALSE(dbus_message_get_no_reply(message.get()));
            EXPECT_STREQ(dbus_message_get_path(message.get()), c.path);
            EXPECT_STREQ(dbus_message_get_interface(message.get()), c.interface);
            EXPECT_STREQ(dbus_message_get_member(message.get()), c.method);
            if (with_destination)
                EXPECT_STREQ(dbus_message_get_destination(message.get()), ":1.42");
            else
                EXPECT_EQ(dbus_message_get_destination(message.get()), nullptr);
            EXPECT_STREQ(dbus_message_get_signature(message.get()), c.signature);
            EXPECT_EQ(arguments_of(message.get()), c.arguments);
        }
    }
}

TEST(AtspiWireCall, RefusesWhatDBusDoesNotAllow) {
    struct Case {
        const char* what;
        WireCall call;
    };
    Case cases[] = {
        {"no bus name", WireCall("", "/a", "org.a11y.atspi.Accessible", "GetState")},
        {"a bus name with a space",
         WireCall(":1. 2", "/a", "org.a11y.atspi.Accessible", "GetState")},
        {"a relative path", WireCall(":1.2", "a/b", "org.a11y.atspi.Accessible", "GetState")},
        {"a path with an empty element",
         WireCall(":1.2", "/a//b", "org.a11y.atspi.Accessible", "GetState")},
        {"a path with a nul",
         WireCall(":1.2", std::string_view("/a\0b", 4), "org.a11y.atspi.Accessible", "GetState")},
        {"an interface of one element", WireCall(":1.2", "/a", "Accessible", "GetState")},
        {"a method with a dash", WireCall(":1.2", "/a", "org.a11y.atspi.Accessible", "Get-State")},
        {"a string that is not UTF-8",
         WireCall(":1.2", "/a", "org.freedesktop.DBus.Properties", "GetAll").string("\xff")},
        {"a string with a nul", WireCall(":1.2", "/a", "org.freedesktop.DBus.Properties", "GetAll")
                                    .string(std::string_view("a\0b", 3))},
    };
    for (const Case& c : cases) EXPECT_FALSE(c.call.valid()) << c.what;
    EXPECT_TRUE(WireCall("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                         "org.a11y.atspi.Accessible", "GetChildren")
                    .valid());
}

}  // namespace
