// How an application's GetItems reply reads: the objects of the application, each with the
// facts a walk takes from it, and replies of another form refused whole; the reader of its
// marshalled bytes against damaged replies; and the descendants a walk reads ahead.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>

#include "platform/freedesktop/atspi_cache.h"
#include "platform/freedesktop/atspi_cache_wire.h"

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

const std::vector<Item>& factory_items() {
    static const std::vector<Item> items = {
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
    };
    return items;
}

TEST(AtspiCache, ReadsEveryFactOfEachObjectOfTheApplication) {
    Message reply = reply_of(factory_items());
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

std::string marshalled(DBusMessage* message) {
    char* data = nullptr;
    int length = 0;
    EXPECT_TRUE(dbus_message_marshal(message, &data, &length));
    std::string out(data, static_cast<std::size_t>(length));
    dbus_free(data);
    return out;
}

void expect_same_item(const WireItem& read, const Item& item) {
    SCOPED_TRACE(item.path);
    EXPECT_EQ(read.bus, item.bus);
    EXPECT_EQ(read.path, item.path);
    EXPECT_EQ(read.object.parent, (ObjectRef{item.bus, item.parent}));
    EXPECT_EQ(read.object.index, item.index);
    EXPECT_EQ(read.object.child_count, item.child_count);
    EXPECT_EQ(read.object.interfaces,
              std::vector<std::string>(item.interfaces.begin(), item.interfaces.end()));
    EXPECT_EQ(read.object.name, item.name);
    EXPECT_EQ(read.object.role, item.role);
    EXPECT_EQ(read.object.description, item.description);
    EXPECT_EQ(read.object.states, item.states);
}

TEST(AtspiCacheWire, ReadsTheItemsLibdbusMarshals) {
    for (const std::vector<Item>& items : {std::vector<Item>{}, factory_items()}) {
        const std::string bytes = marshalled(reply_of(items).get());
        std::optional<std::vector<WireItem>> read = read_wire_items(bytes);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->size(), items.size());
        for (std::size_t i = 0; i < items.size(); ++i) expect_same_item((*read)[i], items[i]);
    }
}

// Where the body starts in a marshalled message: after the header's fields, padded to 8.
std::size_t body_of(const std::string& bytes) {
    std::uint32_t fields = 0;
    std::memcpy(&fields, bytes.data() + 12, 4);
    return (16 + fields + 7) / 8 * 8;
}

void put_u32(std::string& bytes, std::size_t at, std::uint32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

std::uint32_t get_u32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

TEST(AtspiCacheWire, RefusesDamagedReplies) {
    const std::string good = marshalled(reply_of(factory_items()).get());
    const std::size_t body = body_of(good);
    // The body: the items' length, padding to 8, then the first item's bus name (":1.7").
    const std::size_t items_length = body, first_bus = body + 8;
    struct Damage {
        const char* what;
        std::function<void(std::string&)> apply;
    };
    const Damage damages[] = {
        {"big-endian", [](std::string& b) { b[0] = 'B'; }},
        {"another protocol version", [](std::string& b) { b[3] = 2; }},
        {"a body longer than sent", [](std::string& b) { put_u32(b, 4, get_u32(b, 4) + 8); }},
        {"a header's fields past the end", [](std::string& b) { put_u32(b, 12, 0xFFFF'FFF0u); }},
        {"items longer than the body",
         [&](std::string& b) { put_u32(b, items_length, get_u32(b, items_length) + 4); }},
        {"items ending inside an item",
         [&](std::string& b) { put_u32(b, items_length, get_u32(b, items_length) - 3); }},
        {"a name longer than the message",
         [&](std::string& b) { put_u32(b, first_bus, 1u << 30); }},
        {"a name shorter than its bytes", [&](std::string& b) { put_u32(b, first_bus, 3); }},
        {"a name without its nul", [&](std::string& b) { b[first_bus + 4 + 4] = 'x'; }},
        {"a byte after the body", [](std::string& b) { b.push_back('\0'); }},
    };
    for (const Damage& damage : damages) {
        std::string bytes = good;
        damage.apply(bytes);
        EXPECT_FALSE(read_wire_items(bytes)) << damage.what;
    }
    for (std::size_t length = 0; length < good.size(); ++length)
        EXPECT_FALSE(read_wire_items(std::string_view(good).substr(0, length))) << length;
}

TEST(AtspiCacheWire, NeverReadsOutsideTheMessageWhateverByteIsDamaged) {
    const std::string good = marshalled(reply_of(factory_items()).get());
    for (std::size_t at = body_of(good); at < good.size(); ++at) {
        for (unsigned char flip : {0x01u, 0x80u, 0xFFu}) {
            std::string bytes = good;
            bytes[at] = static_cast<char>(bytes[at] ^ flip);
            std::optional<std::vector<WireItem>> read = read_wire_items(bytes);
            if (!read) continue;
            auto inside = [&](std::string_view view) {
                return view.data() >= bytes.data() &&
                       view.data() + view.size() <= bytes.data() + bytes.size();
            };
            for (const WireItem& item : *read)
                EXPECT_TRUE(inside(item.bus) && inside(item.path)) << at << " ^ " << flip;
        }
    }
}

// A big-endian reply, which libdbus reads but writes only in this machine's order: written
// here byte by byte.
class BigEndianWriter {
  public:
    void byte(char c) { out_.push_back(c); }
    void align(std::size_t n) {
        while (out_.size() % n) out_.push_back('\0');
    }
    void u32(std::uint32_t v) {
        align(4);
        for (int shift = 24; shift >= 0; shift -= 8) out_.push_back(char((v >> shift) & 0xFF));
    }
    void text(std::string_view s) {
        u32(static_cast<std::uint32_t>(s.size()));
        out_.append(s);
        out_.push_back('\0');
    }
    void signature(std::string_view s) {
        byte(static_cast<char>(s.size()));
        out_.append(s);
        out_.push_back('\0');
    }
    void object(std::string_view bus, std::string_view path) {
        align(8);
        text(bus);
        text(path);
    }
    std::size_t size() const { return out_.size(); }
    void patch_u32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out_[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    }
    const std::string& bytes() const { return out_; }

  private:
    std::string out_;
};

std::string big_endian_reply_of_one_item() {
    BigEndianWriter w;
    for (char c : {'B', '\2', '\0', '\1'}) w.byte(c);  // a method return, protocol 1
    w.u32(0);                                          // the body's length, below
    w.u32(2);                                          // serial
    w.u32(0);                                          // the fields' length, below
    const std::size_t fields = w.size();
    w.align(8);
    w.byte(5);  // the serial replied to
    w.signature("u");
    w.u32(1);
    w.align(8);
    w.byte(8);  // the body's signature
    w.signature("g");
    w.signature("a((so)(so)(so)iiassusau)");
    w.patch_u32(12, static_cast<std::uint32_t>(w.size() - fields));
    w.align(8);
    const std::size_t body = w.size();
    w.u32(0);  // the items' length, below
    w.align(8);
    const std::size_t items = w.size();
    w.object(":1.7", "/org/a11y/atspi/accessible/1");
    w.object(":1.7", kRootPath);
    w.object(":1.7", kRootPath);
    w.u32(0);  // index
    w.u32(static_cast<std::uint32_t>(-1));
    w.u32(0);
    const std::size_t names = w.size();
    w.text("org.a11y.atspi.Accessible");
    w.patch_u32(names - 4, static_cast<std::uint32_t>(w.size() - names));
    w.text("Big");
    w.u32(23);
    w.text("");
    w.u32(4);
    w.u32(1u << 25);
    w.patch_u32(body, static_cast<std::uint32_t>(w.size() - items));
    w.patch_u32(4, static_cast<std::uint32_t>(w.size() - body));
    return w.bytes();
}

TEST(AtspiCacheWire, ARefusedReplyIsReadThroughLibdbus) {
    const std::string bytes = big_endian_reply_of_one_item();
    EXPECT_FALSE(read_wire_items(bytes));
    DBusError error;
    dbus_error_init(&error);
    Message reply(dbus_message_demarshal(bytes.data(), static_cast<int>(bytes.size()), &error));
    ASSERT_TRUE(reply) << error.message;
    std::optional<CacheSnapshot> snapshot = CacheSnapshot::from_reply(reply.get(), ":1.7");
    ASSERT_TRUE(snapshot);
    const CachedObject* window = snapshot->find("/org/a11y/atspi/accessible/1");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->name, "Big");
    EXPECT_EQ(window->child_count, -1);
    EXPECT_EQ(window->interfaces, std::vector<std::string>{"org.a11y.atspi.Accessible"});
    EXPECT_EQ(window->states, std::vector<std::uint32_t>{1u << 25});
}

TEST(AtspiCache, GivesTheDescendantsAWalkReadsBelowTheObjectsItShows) {
    constexpr std::uint32_t kShowing = 1u << 25;
    auto item = [](const char* path, const char* parent, std::int32_t children,
                   std::uint32_t states) {
        return Item{":1.7", path, parent, 0, children, {}, "", 1, "", {states}};
    };
    Message reply = reply_of({
        item("/a", kRootPath, 3, kShowing),
        item("/a/leaf", "/a", 0, kShowing),
        item("/a/hidden", "/a", 1, 0),
        item("/a/hidden/x", "/a/hidden", 0, kShowing),
        item("/a/list", "/a", -1, kShowing),  // counts no children, but may have some
        item("/a/list/row", "/a/list", 0, kShowing),
        item("/b", kRootPath, 1, kShowing),
        item("/b/y", "/b", 0, kShowing),
    });
    std::optional<CacheSnapshot> snapshot = CacheSnapshot::from_reply(reply.get(), ":1.7");
    ASSERT_TRUE(snapshot);
    auto paths = [&](std::vector<ObjectRef> roots, std::size_t most) {
        std::set<std::string> out;
        std::vector<ObjectRef> read = snapshot->with_shown_descendants(roots, most);
        for (const ObjectRef& object : read) out.insert(object.path);
        EXPECT_EQ(out.size(), read.size()) << "each object once";
        return out;
    };
    const ObjectRef a{":1.7", "/a"};
    EXPECT_EQ(paths({a}, 100),
              (std::set<std::string>{"/a", "/a/leaf", "/a/hidden", "/a/list", "/a/list/row"}));
    // An object the cache lacks, or another application's, is read but not looked below.
    EXPECT_EQ(paths({{":1.7", "/gone"}, {":1.9", "/b"}}, 100),
              (std::set<std::string>{"/gone", "/b"}));
    EXPECT_EQ(paths({a}, 2).size(), 2u);
    EXPECT_EQ(paths({a, {":1.7", "/b"}}, 2), (std::set<std::string>{"/a", "/b"}));
}

TEST(AtspiCache, GivesAnOnlyChildButNoChildrenWhoseOrderItCannotTell) {
    auto item = [](const char* path, const char* parent, std::int32_t index,
                   std::int32_t children) {
        return Item{":1.7", path, parent, index, children, {}, "", 1, "", {}};
    };
    Message reply = reply_of({
        item("/frame", kRootPath, 0, 1),
        item("/frame/box", "/frame", 0, 2),
        item("/frame/box/a", "/frame/box", 1, 0),
        item("/frame/box/b", "/frame/box", 0, 0),
        item("/counts_one", kRootPath, 1, 1),  // but two name it their parent
        item("/counts_one/x", "/counts_one", 0, 0),
        item("/counts_one/y", "/counts_one", 0, 0),
        item("/lone", kRootPath, 2, 1),  // its child is not in the cache
        item("/misplaced", kRootPath, 3, 1),
        item("/misplaced/z", "/misplaced", 1, 0),
        item("/table", kRootPath, 4, -1),
        item("/table/cell", "/table", 0, 0),
    });
    std::optional<CacheSnapshot> snapshot = CacheSnapshot::from_reply(reply.get(), ":1.7");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->only_child("/frame"), (ObjectRef{":1.7", "/frame/box"}));
    for (const char* parent : {"/frame/box", "/counts_one", "/lone", "/misplaced", "/table",
                               "/frame/box/a", "/not_cached"})
        EXPECT_EQ(snapshot->only_child(parent), std::nullopt) << parent;
}

}  // namespace
