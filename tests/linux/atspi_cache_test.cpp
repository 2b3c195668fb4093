// How an application's GetItems reply reads: the objects of the application, each with the
// facts a walk takes from it, and replies of another form refused whole.
#include <gtest/gtest.h>

#include "platform/freedesktop/atspi_cache.h"

namespace {

using namespace platform::linux_desktop;

struct Item {
    const char* bus;
    const char* path;
    const char* parent;
    std::int32_t index;
    std::int32_t child_count;
    std::vector<const char*> interfaces;
    const char* name;
    std::uint32_t role;
    const char* description;
    std::vector<std::uint32_t> states;
};

void append_object(DBusMessageIter& into, const char* bus, const char* path) {
    DBusMessageIter object;
    dbus_message_iter_open_container(&into, DBUS_TYPE_STRUCT, nullptr, &object);
    dbus_message_iter_append_basic(&object, DBUS_TYPE_STRING, &bus);
    dbus_message_iter_append_basic(&object, DBUS_TYPE_OBJECT_PATH, &path);
    dbus_message_iter_close_container(&into, &object);
}

void append_item(DBusMessageIter& items, const Item& item) {
    DBusMessageIter fields, names, words;
    dbus_message_iter_open_container(&items, DBUS_TYPE_STRUCT, nullptr, &fields);
    append_object(fields, item.bus, item.path);
    append_object(fields, item.bus, kRootPath);
    append_object(fields, item.bus, item.parent);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_INT32, &item.index);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_INT32, &item.child_count);
    dbus_message_iter_open_container(&fields, DBUS_TYPE_ARRAY, "s", &names);
    for (const char* name : item.interfaces)
        dbus_message_iter_append_basic(&names, DBUS_TYPE_STRING, &name);
    dbus_message_iter_close_container(&fields, &names);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_STRING, &item.name);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_UINT32, &item.role);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_STRING, &item.description);
    dbus_message_iter_open_container(&fields, DBUS_TYPE_ARRAY, "u", &words);
    for (std::uint32_t word : item.states)
        dbus_message_iter_append_basic(&words, DBUS_TYPE_UINT32, &word);
    dbus_message_iter_close_container(&fields, &words);
    dbus_message_iter_close_container(&items, &fields);
}

// A reply as an application sends it, of items of `signature`: a method return, read from its
// start.
Message reply_of(const std::vector<Item>& list, const char* signature = "((so)(so)(so)iiassusau)") {
    Message call(dbus_message_new_method_call(":1.7", "/org/a11y/atspi/cache",
                                              "org.a11y.atspi.Cache", "GetItems"));
    dbus_message_set_serial(call.get(), 1);
    Message reply(dbus_message_new_method_return(call.get()));
    DBusMessageIter it, items;
    dbus_message_iter_init_append(reply.get(), &it);
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, signature, &items);
    for (const Item& item : list) append_item(items, item);
    dbus_message_iter_close_container(&it, &items);
    return reply;
}

TEST(AtspiCache, ReadsEveryFactOfEachObjectOfTheApplication) {
    Message reply = reply_of({
        {":1.7",
         "/org/a11y/atspi/accessible/1",
         kRootPath,
         0,
         2,
         {"org.a11y.atspi.Accessible", "org.a11y.atspi.Component"},
         "Widget Factory",
         23,
         "main window",
         {0x4000'0001u, 0x2u}},
        {":1.7",
         "/org/a11y/atspi/accessible/2",
         "/org/a11y/atspi/accessible/1",
         1,
         -1,
         {"org.a11y.atspi.Accessible"},
         "",
         56,
         "",
         {}},
        // An object of an application embedded in this one is that one's to give.
        {":1.9",
         "/org/a11y/atspi/accessible/3",
         "/org/a11y/atspi/accessible/1",
         0,
         0,
         {},
         "x",
         1,
         "",
         {}},
    });
    std::optional<CacheSnapshot> snapshot = CacheSnapshot::from_reply(reply.get(), ":1.7");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->size(), 2u);
    EXPECT_EQ(snapshot->bus(), ":1.7");
    const CachedObject* window = snapshot->find("/org/a11y/atspi/accessible/1");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->parent, (ObjectRef{":1.7", kRootPath}));
    EXPECT_EQ(window->index, 0);
    EXPECT_EQ(window->child_count, 2);
    EXPECT_EQ(window->interfaces,
              (std::vector<std::string>{"org.a11y.atspi.Accessible", "org.a11y.atspi.Component"}));
    EXPECT_EQ(window->name, "Widget Factory");
    EXPECT_EQ(window->role, 23u);
    EXPECT_EQ(window->description, "main window");
    EXPECT_EQ(window->states, (std::vector<std::uint32_t>{0x4000'0001u, 0x2u}));
    const CachedObject* table = snapshot->find("/org/a11y/atspi/accessible/2");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->child_count, -1);
    EXPECT_TRUE(table->states.empty());
    EXPECT_EQ(snapshot->find("/org/a11y/atspi/accessible/3"), nullptr);
}

TEST(AtspiCache, RefusesRepliesOfAnotherForm) {
    // Qt 5's older items list children in place of the index and child count.
    EXPECT_FALSE(
        CacheSnapshot::from_reply(reply_of({}, "((so)(so)(so)a(so)assusau)").get(), ":1.7"));
    EXPECT_FALSE(CacheSnapshot::from_reply(reply_of({}, "s").get(), ":1.7"));
    EXPECT_FALSE(CacheSnapshot::from_reply(nullptr, ":1.7"));
    // An application that caches nothing gives an empty snapshot, not a refusal.
    std::optional<CacheSnapshot> empty = CacheSnapshot::from_reply(reply_of({}).get(), ":1.7");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 0u);
}

}  // namespace
