#include "platform/freedesktop/atspi_object.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <unordered_map>

#include "common/utf8.h"
#include "platform/freedesktop/atspi_cache.h"
#include "platform/freedesktop/atspi_key_binding.h"
#include "platform/freedesktop/atspi_role_names.h"
#include "platform/freedesktop/bus_element.h"
#include "platform/freedesktop/window_system.h"

namespace platform::linux_desktop {

using namespace platform::portable;

namespace ffi = computer::ffi;

namespace {

WireCall get_all(const ObjectRef& object, const char* interface) {
    return wire_call(object, DBUS_INTERFACE_PROPERTIES, "GetAll").string(interface);
}

WireCall get_property(const ObjectRef& object, const char* interface, const char* name) {
    return wire_call(object, DBUS_INTERFACE_PROPERTIES, "Get").string(interface).string(name);
}

// The properties read of each object, where its application is asked one by one.
constexpr std::array<const char*, 4> kAccessibleProperties = {"Name", "Description", "AccessibleId",
                                                              "Parent"};
constexpr std::array<const char*, 3> kValueProperties = {"CurrentValue", "MinimumValue",
                                                         "MaximumValue"};

// The toolkit of the application on a bus name, learnt once: the toolkits differ in what they
// take and mark.
struct Toolkit {
    // Qt 5's bridge takes every Properties call for a Get and reads the property name that a
    // GetAll does not carry: a GetAll makes the application crash. Its applications are asked
    // for each property with a Get of its own, the others for an interface's all at once.
    bool asks_each_property = false;
    // GTK 4 marks only its windows showing; what it shows inside them is marked visible.
    bool marks_only_windows_showing = false;
    // GTK 4 places its elements relative to their window, whatever the call asks for.
    bool places_in_window = false;
    // GTK 3's bridge caches every object outside those that manage their descendants, and
    // gives each one's facts as they are when asked. GTK 4's cache lacks most objects and
    // counts no children of its application, and Qt 5 sends an older form.
    bool keeps_full_cache = false;
};

Toolkit learn_toolkit(const std::string& bus) {
    constexpr int kToolkitTimeoutMs = 2000;
    constexpr const char* kApplication = "org.a11y.atspi.Application";
    std::vector<Call> calls;
    calls.push_back(get_property({bus, kRootPath}, kApplication, "ToolkitName"));
    calls.push_back(get_property({bus, kRootPath}, kApplication, "Version"));
    std::vector<Reply> replies = call_all(std::move(calls), kToolkitTimeoutMs);
    const std::string name =
        replies[0] ? read_property(replies[0]->get()).text.value_or("") : std::string();
    const std::string version =
        replies[1] ? read_property(replies[1]->get()).text.value_or("") : std::string();
    const bool gtk4 = name == "GTK" && version.starts_with("4.");
    return {.asks_each_property = name == "Qt",
            .marks_only_windows_showing = gtk4,
            .places_in_window = gtk4,
            .keeps_full_cache = name == "gtk" && version.starts_with("3.")};
}

Toolkit toolkit_of(const std::string& bus) {
    static std::mutex mutex;
    static auto* known = new std::unordered_map<std::string, Toolkit>;
    {
        std::lock_guard lock(mutex);
        if (auto it = known->find(bus); it != known->end()) return it->second;
    }
    const Toolkit toolkit = learn_toolkit(bus);
    std::lock_guard lock(mutex);
    known->emplace(bus, toolkit);
    return toolkit;
}

bool asks_each_property(const std::string& bus) {
    return toolkit_of(bus).asks_each_property;
}

}  // namespace

bool places_elements_in_window(const std::string& bus) {
    return toolkit_of(bus).places_in_window;
}

namespace {

// The role a GetRole reply names.
std::string role_name_of(DBusMessage* reply) {
    const std::optional<std::uint32_t> role = read_u32(reply);
    return role ? std::string(atspi_role_name(*role)) : std::string();
}

// Which reply answers which part.
enum class Slot {
    children,
    extents,
    text,
    value,
    current_value,
    minimum_value,
    maximum_value,
    attributes,
    actions,
    selection,
    caret,
    key_binding
};

void add_parts(const ObjectRef& object, unsigned parts, std::vector<Call>& calls,
               std::vector<Slot>& slots) {
    auto add = [&](Slot slot, Call call) {
        calls.push_back(std::move(call));
        slots.push_back(slot);
    };
    if (parts & kPartChildren)
        add(Slot::children, wire_call(object, kAccessibleInterface, "GetChildren"));
    // In screen coordinates; the text from its start to its end.
    if (parts & kPartExtents)
        add(Slot::extents, wire_call(object, kComponentInterface, "GetExtents").u32(0));
    if (parts & kPartText)
        add(Slot::text, wire_call(object, kTextInterface, "GetText").i32(0).i32(-1));
    if ((parts & kPartValue) && asks_each_property(object.bus)) {
        for (Slot slot : {Slot::current_value, Slot::minimum_value, Slot::maximum_value})
            add(slot, get_property(object, kValueInterface,
                                   kValueProperties[static_cast<int>(slot) -
                                                    static_cast<int>(Slot::current_value)]));
    } else if (parts & kPartValue) {
        add(Slot::value, get_all(object, kValueInterface));
    }
    if (parts & kPartAttributes)
        add(Slot::attributes, wire_call(object, kAccessibleInterface, "GetAttributes"));
    if (parts & kPartActions) add(Slot::actions, wire_call(object, kActionInterface, "GetActions"));
    if (parts & kPartKeyBinding) {
        add(Slot::key_binding, wire_call(object, kActionInterface, "GetKeyBinding").i32(0));
    }
    if ((parts & kPartSelection) == kPartSelection) {
        add(Slot::selection, wire_call(object, kTextInterface, "GetSelection").i32(0));
        add(Slot::caret, get_property(object, kTextInterface, "CaretOffset"));
    }
}

void take_part(ObjectFacts& facts, Slot slot, DBusMessage* reply) {
    switch (slot) {
        case Slot::children:
            facts.children = read_objects(reply);
            break;
        case Slot::extents:
            facts.extents = read_i32_quad(reply);
            if (facts.extents) {
                const computer::ffi::Point origin = frame_origin(facts.pid);
                (*facts.extents)[0] += static_cast<std::int32_t>(origin.x);
                (*facts.extents)[1] += static_cast<std::int32_t>(origin.y);
            }
            break;
        case Slot::text:
            facts.text = read_string(reply);
            break;
        case Slot::value:
            facts.value = read_properties(reply);
            break;
        case Slot::current_value:
        case Slot::minimum_value:
        case Slot::maximum_value:
            facts.value[kValueProperties[static_cast<int>(slot) -
                                         static_cast<int>(Slot::current_value)]] =
                read_property(reply);
            break;
        case Slot::attributes:
            facts.attributes = read_string_map(reply);
            break;
        case Slot::actions:
            facts.actions = read_action_names(reply);
            break;
        case Slot::selection:
            facts.selection = read_i32_pair(reply);
            break;
        case Slot::caret:
            facts.caret = read_i32(reply);
            break;
        case Slot::key_binding:
            facts.key_binding = read_string(reply);
            break;
    }
}

std::optional<double> number_value(const ObjectFacts& facts) {
    auto it = facts.value.find("CurrentValue");
    if (it == facts.value.end()) return std::nullopt;
    return it->second.number;
}

bool is_window_role(std::string_view role) {
    return role == "AXWindow";
}

AxResult<Cf> text_or_no_value(const std::optional<std::string>& text) {
    if (!text) return std::unexpected(ffi::kAxErrorNoValue);
    return ffi::make_cf_string(*text);
}

AxResult<Cf> value_of(const ObjectFacts& facts, const AxRole& role) {
    if (is_text_role(role.role)) {
        if (facts.text) return ffi::make_cf_string(*facts.text);
        return std::unexpected(ffi::kAxErrorNoValue);
    }
    if (is_static_text_role(role.role)) {
        std::optional<std::string> name = facts.name();
        if ((!name || name->empty()) && facts.text) name = facts.text;
        return text_or_no_value(name);
    }
    if (role.role == "AXPopUpButton")
        return text_or_no_value(facts.chosen_option ? facts.chosen_option : facts.name());
    if (is_checked_role(role.role) || role.subrole == "AXTabButton") {
        bool on = facts.states.has(AtspiState::checked) || facts.states.has(AtspiState::pressed) ||
                  (role.subrole == "AXTabButton" && facts.states.has(AtspiState::selected));
        return ffi::make_cf_integer(on ? 1 : 0);
    }
    if (auto number = number_value(facts)) return ffi::make_cf_double(*number);
    return std::unexpected(ffi::kAxErrorNoValue);
}

// Text fields and static text carry their text as the value; their accessible name is the
// label beside them, which reads as the description.
bool name_is_description(const AxRole& role) {
    return is_text_role(role.role) || is_static_text_role(role.role) ||
           role.role == "AXPopUpButton";
}

AxResult<Cf> children_of(const ObjectFacts& facts, const AxRole& role) {
    std::vector<Cf> items;
    // What is not showing (another page of a stack, a closed menu) is not on screen, as a
    // Mac's tree leaves it out.
    if (is_shown(facts) || role.role == "AXApplication") {
        items.reserve(facts.children.size());
        for (const ObjectRef& child : facts.children)
            items.push_back(make_element(facts.pid, child));
    }
    return ffi::make_cf_array(std::move(items));
}

AxResult<Cf> selected_range(const ObjectFacts& facts) {
    if (!facts.text) return std::unexpected(ffi::kAxErrorNoValue);
    std::int64_t start = facts.caret.value_or(0);
    std::int64_t end = start;
    if (facts.selection && (*facts.selection)[1] > (*facts.selection)[0]) {
        start = (*facts.selection)[0];
        end = (*facts.selection)[1];
    }
    std::int64_t from = utf16_offset(*facts.text, start);
    std::int64_t to = utf16_offset(*facts.text, end);
    return ffi::make_ax_range({from, to - from});
}

AxResult<Cf> selected_text(const ObjectFacts& facts) {
    if (!facts.text) return std::unexpected(ffi::kAxErrorNoValue);
    if (!facts.selection || (*facts.selection)[1] <= (*facts.selection)[0])
        return ffi::make_cf_string("");
    std::string out;
    std::int64_t index = 0;
    std::size_t at = 0;
    const std::string& text = *facts.text;
    while (at < text.size()) {
        const std::size_t from = at;
        (void)common::next_scalar(text, at);
        if (index >= (*facts.selection)[0] && index < (*facts.selection)[1])
            out.append(text, from, at - from);
        ++index;
    }
    return ffi::make_cf_string(out);
}

AxResult<Cf> basic_attribute(const ObjectFacts& facts, const AxRole& role, std::string_view name) {
    auto boolean = [](bool b) { return AxResult<Cf>(ffi::make_cf_bool(b)); };
    if (name == "AXRole") return ffi::make_cf_string(role.role);
    if (name == "AXSubrole") {
        if (!role.subrole) return std::unexpected(ffi::kAxErrorNoValue);
        return ffi::make_cf_string(*role.subrole);
    }
    if (name == "AXRoleDescription") return ffi::make_cf_string(facts.role_name);
    if (name == "AXEnabled")
        return boolean(facts.states.has(AtspiState::enabled) ||
                       facts.states.has(AtspiState::sensitive));
    if (name == "AXFocused") return boolean(facts.states.has(AtspiState::focused));
    if (name == "AXSelected") return boolean(facts.states.has(AtspiState::selected));
    if (name == "AXMain")
        return boolean(is_window_role(role.role) && facts.states.has(AtspiState::active));
    if (name == "AXTitle") {
        if (name_is_description(role)) return std::unexpected(ffi::kAxErrorNoValue);
        return text_or_no_value(facts.name());
    }
    if (name == "AXDescription") {
        auto it = facts.properties.find("Description");
        std::optional<std::string> text =
            it == facts.properties.end() ? std::nullopt : it->second.text;
        if ((!text || text->empty()) && name_is_description(role) &&
            !is_static_text_role(role.role) && role.role != "AXPopUpButton")
            text = facts.name();
        // A popup button showing its option is labelled by its name.
        if ((!text || text->empty()) && role.role == "AXPopUpButton" && facts.chosen_option &&
            facts.name() != facts.chosen_option)
            text = facts.name();
        return text_or_no_value(text);
    }
    if (name == "AXIdentifier") {
        auto it = facts.properties.find("AccessibleId");
        return text_or_no_value(it == facts.properties.end() ? std::nullopt : it->second.text);
    }
    if (name == "AXParent") {
        auto it = facts.properties.find("Parent");
        if (it == facts.properties.end() || !it->second.object ||
            it->second.object->path == kNullPath)
            return std::unexpected(ffi::kAxErrorNoValue);
        return make_element(facts.pid, *it->second.object);
    }
    return std::unexpected(ffi::kAxErrorAttributeUnsupported);
}

constexpr unsigned kAccessibleParts = kPartChildren;

// What an object is, which does not change while it lives: its role and its interfaces.
struct ObjectKind {
    std::string role_name;
    std::vector<std::string> interfaces;
};

struct KindCache {
    std::mutex mutex;
    std::unordered_map<std::string, ObjectKind> kinds;
};

KindCache& kind_cache() {
    static KindCache* cache = new KindCache;
    return *cache;
}

std::string cache_key(const ObjectRef& object) {
    return object.bus + '\n' + object.path;
}

std::optional<ObjectKind> cached_kind(const ObjectRef& object) {
    KindCache& cache = kind_cache();
    std::lock_guard lock(cache.mutex);
    auto it = cache.kinds.find(cache_key(object));
    if (it == cache.kinds.end()) return std::nullopt;
    return it->second;
}

bool knows_kind(const ObjectRef& object) {
    KindCache& cache = kind_cache();
    std::lock_guard lock(cache.mutex);
    return cache.kinds.contains(cache_key(object));
}

void remember_kind(const ObjectRef& object, ObjectKind kind) {
    KindCache& cache = kind_cache();
    std::lock_guard lock(cache.mutex);
    cache.kinds[cache_key(object)] = std::move(kind);
}

bool has(const std::vector<std::string>& interfaces, std::string_view name) {
    return std::find(interfaces.begin(), interfaces.end(), name) != interfaces.end();
}

unsigned parts_it_has(unsigned parts, const std::vector<std::string>& interfaces) {
    unsigned out = parts & kAccessibleParts;
    if (has(interfaces, kComponentInterface)) out |= parts & kPartExtents;
    if (has(interfaces, kTextInterface)) out |= parts & kPartSelection;
    if (has(interfaces, kValueInterface)) out |= parts & kPartValue;
    if (has(interfaces, kActionInterface)) out |= parts & (kPartActions | kPartKeyBinding);
    // The one attribute read is a text field's placeholder.
    if (has(interfaces, kEditableTextInterface)) out |= parts & kPartAttributes;
    return out;
}

// The parts of a first read that waited for the object's interfaces.
void read_interface_parts(ObjectFacts& facts, unsigned parts, int timeout_ms) {
    unsigned rest = parts_it_has(parts, facts.interfaces) & ~kAccessibleParts;
    if (rest == 0) return;
    std::vector<Call> calls;
    std::vector<Slot> slots;
    add_parts(facts.object, rest, calls, slots);
    std::vector<Reply> replies = call_all(std::move(calls), timeout_ms);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (replies[i]) take_part(facts, slots[i], replies[i]->get());
    }
}

// The actions' own names in place of the names shown to the person (which the toolkit
// translates): "click", not "Click" or "Klicken".
void use_own_action_names(ObjectFacts& facts, int timeout_ms) {
    std::vector<Call> calls;
    for (std::size_t i = 0; i < facts.actions.size(); ++i) {
        calls.push_back(
            wire_call(facts.object, kActionInterface, "GetName").i32(static_cast<std::int32_t>(i)));
    }
    std::vector<Reply> names = call_all(std::move(calls), timeout_ms);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i]) facts.actions[i] = read_string(names[i]->get()).value_or(facts.actions[i]);
    }
}

// Learns the kinds of children not yet known, all in one batch, so that reading each of
// them is one round trip.
void learn_kinds(const std::vector<ObjectRef>& children, int timeout_ms) {
    std::vector<const ObjectRef*> unknown;
    std::vector<Call> calls;
    for (const ObjectRef& child : children) {
        if (knows_kind(child)) continue;
        unknown.push_back(&child);
        calls.push_back(wire_call(child, kAccessibleInterface, "GetRole"));
        calls.push_back(wire_call(child, kAccessibleInterface, "GetInterfaces"));
    }
    if (calls.empty()) return;
    std::vector<Reply> replies = call_all(std::move(calls), timeout_ms);
    for (std::size_t i = 0; i < unknown.size(); ++i) {
        Reply& role = replies[2 * i];
        Reply& interfaces = replies[2 * i + 1];
        if (!role || !interfaces) continue;
        remember_kind(*unknown[i],
                      {role_name_of(role->get()), read_string_array(interfaces->get())});
    }
}

// The selected child of each holder's selection, in one batch; none where it has none.
std::vector<std::optional<ObjectRef>> selected_children(const std::vector<ObjectRef>& holders,
                                                        int timeout_ms) {
    std::vector<Call> calls;
    for (const ObjectRef& holder : holders)
        calls.push_back(wire_call(holder, kSelectionInterface, "GetSelectedChild").i32(0));
    std::vector<Reply> replies = call_all(std::move(calls), timeout_ms);
    std::vector<std::optional<ObjectRef>> out(holders.size());
    for (std::size_t i = 0; i < replies.size(); ++i) {
        if (!replies[i]) continue;
        std::optional<ObjectRef> child = read_object(replies[i]->get());
        if (child && child->path != kNullPath && !child->bus.empty()) out[i] = std::move(child);
    }
    return out;
}

// The names of the options: from the application's cache where it holds them, else asked for
// in one batch; none where an option has none.
std::vector<std::optional<std::string>> option_names(
    const std::vector<std::optional<ObjectRef>>& options, const CacheSnapshot* snapshot,
    int timeout_ms) {
    std::vector<std::optional<std::string>> out(options.size());
    std::vector<Call> calls;
    std::vector<std::size_t> asked;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (!options[i]) continue;
        const ObjectRef& option = *options[i];
        const CachedObject* cached =
            snapshot && option.bus == snapshot->bus() ? snapshot->find(option.path) : nullptr;
        if (cached) {
            out[i] = cached->name;
            continue;
        }
        calls.push_back(get_property(option, kAccessibleInterface, "Name"));
        asked.push_back(i);
    }
    std::vector<Reply> replies = call_all(std::move(calls), timeout_ms);
    for (std::size_t k = 0; k < asked.size(); ++k)
        if (replies[k]) out[asked[k]] = read_string(replies[k]->get());
    for (std::optional<std::string>& name : out)
        if (name && name->empty()) name.reset();
    return out;
}

// The first child of each object, where it has one: its own children's first when they were
// read, else asked for in one batch.
std::vector<std::optional<ObjectRef>> first_children(const std::vector<ObjectFacts*>& objects,
                                                     int timeout_ms) {
    std::vector<std::optional<ObjectRef>> out(objects.size());
    std::vector<Call> calls;
    std::vector<std::size_t> asked;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i]->children.empty()) {
            out[i] = objects[i]->children.front();
            continue;
        }
        calls.push_back(wire_call(objects[i]->object, kAccessibleInterface, "GetChildren"));
        asked.push_back(i);
    }
    std::vector<Reply> replies = call_all(std::move(calls), timeout_ms);
    for (std::size_t k = 0; k < asked.size(); ++k) {
        if (!replies[k]) continue;
        std::vector<ObjectRef> listed = read_objects(replies[k]->get());
        if (!listed.empty()) out[asked[k]] = std::move(listed.front());
    }
    return out;
}

// The names of the options the selections of `holders` have selected, where `holders` are
// each popup button's own object or (for those lacking it) its popup list.
std::vector<std::optional<std::string>> chosen_names(const std::vector<ObjectRef>& holders,
                                                     const CacheSnapshot* snapshot,
                                                     int timeout_ms) {
    if (holders.empty()) return {};
    return option_names(selected_children(holders, timeout_ms), snapshot, timeout_ms);
}

bool is_menu_item(const ObjectFacts& facts) {
    return facts.role_name.ends_with("menu item");
}

AxResult<Cf> menu_item_attribute(const ObjectFacts& facts, std::string_view name) {
    if (!is_menu_item(facts) || !facts.key_binding) return std::unexpected(ffi::kAxErrorNoValue);
    std::optional<MenuShortcut> shortcut = menu_shortcut_of(*facts.key_binding);
    if (!shortcut) return std::unexpected(ffi::kAxErrorNoValue);
    if (name == "AXMenuItemCmdModifiers") return ffi::make_cf_integer(shortcut->modifiers);
    if (name == "AXMenuItemCmdVirtualKey") {
        if (!shortcut->virtual_key) return std::unexpected(ffi::kAxErrorNoValue);
        return ffi::make_cf_integer(*shortcut->virtual_key);
    }
    return text_or_no_value(shortcut->command_char);
}

// One object's calls within a batch.
struct QueuedRead {
    ObjectRef object;
    const CachedObject* cached = nullptr;  // its facts in the application's cache
    std::optional<ObjectKind> kind;
    std::size_t first = 0;           // its first call's place in the batch
    std::size_t first_part = 0;      // the first of its parts' calls, counted from `first`
    std::size_t property_calls = 1;  // a GetAll, or a Get for each accessible property
    std::vector<Slot> slots;
};

QueuedRead queue_read(const ObjectRef& object, unsigned parts, const CacheSnapshot* snapshot,
                      std::vector<Call>& calls) {
    QueuedRead read{object, nullptr, std::nullopt, calls.size(), 0, 1, {}};
    if (object.bus.empty()) return read;
    if (snapshot && snapshot->bus() == object.bus) read.cached = snapshot->find(object.path);
    if (read.cached) {
        add_parts(object, parts_it_has(parts, read.cached->interfaces) & ~kPartChildren, calls,
                  read.slots);
        return read;
    }
    read.kind = cached_kind(object);
    if (asks_each_property(object.bus)) {
        for (const char* name : kAccessibleProperties)
            calls.push_back(get_property(object, kAccessibleInterface, name));
        read.property_calls = kAccessibleProperties.size();
    } else {
        calls.push_back(get_all(object, kAccessibleInterface));
    }
    calls.push_back(wire_call(object, kAccessibleInterface, "GetState"));
    if (!read.kind) {
        calls.push_back(wire_call(object, kAccessibleInterface, "GetRole"));
        calls.push_back(wire_call(object, kAccessibleInterface, "GetInterfaces"));
    }
    read.first_part = calls.size() - read.first;
    // Parts of the interfaces an object may lack are asked for only when it has them (the
    // toolkit's bridge complains of calls to interfaces an object does not have). The
    // children wait for the child count (see `read_children`).
    add_parts(object,
              (read.kind ? parts_it_has(parts, read.kind->interfaces) : parts & kAccessibleParts) &
                  ~kPartChildren,
              calls, read.slots);
    return read;
}

// The facts the cache gives of an object, as its own calls would give them.
ObjectFacts facts_of_cached(const ObjectRef& object, pid_t pid, const CachedObject& cached) {
    ObjectFacts facts;
    facts.object = object;
    facts.pid = pid;
    facts.role_name = atspi_role_name(cached.role);
    facts.states = StateSet(cached.states);
    facts.interfaces = cached.interfaces;
    facts.properties["Name"].text = cached.name;
    facts.properties["Description"].text = cached.description;
    facts.properties["Parent"].object = cached.parent;
    // An object that manages its descendants does not count them: its children are asked for.
    if (cached.child_count >= 0) facts.properties["ChildCount"].number = cached.child_count;
    return facts;
}

AxResult<ObjectFacts> finish_cached_read(const QueuedRead& read, pid_t pid, unsigned parts,
                                         std::vector<Reply>& replies, int timeout_ms) {
    // An object gone since the snapshot, or an application that stopped answering, fails the
    // read as its own first call would.
    if (!read.slots.empty() && !replies[read.first]) {
        const ffi::AxCode code = replies[read.first].error();
        if (code == ffi::kAxErrorInvalidElement || code == ffi::kAxErrorCannotComplete)
            return std::unexpected(code);
    }
    ObjectFacts facts = facts_of_cached(read.object, pid, *read.cached);
    if (facts.states.has(AtspiState::defunct)) return std::unexpected(ffi::kAxErrorInvalidElement);
    for (std::size_t i = 0; i < read.slots.size(); ++i) {
        if (Reply& r = replies[read.first + i]) take_part(facts, read.slots[i], r->get());
    }
    if ((parts & kPartActions) && !facts.actions.empty()) use_own_action_names(facts, timeout_ms);
    return facts;
}

AxResult<ObjectFacts> finish_read(const QueuedRead& read, pid_t pid, unsigned parts,
                                  std::vector<Reply>& replies, int timeout_ms) {
    if (read.object.bus.empty()) return std::unexpected(ffi::kAxErrorInvalidElement);
    if (read.cached) return finish_cached_read(read, pid, parts, replies, timeout_ms);
    if (!replies[read.first]) return std::unexpected(replies[read.first].error());
    ObjectFacts facts;
    facts.object = read.object;
    facts.pid = pid;
    if (read.property_calls == 1) {
        facts.properties = read_properties(replies[read.first]->get());
    } else {
        for (std::size_t i = 0; i < read.property_calls; ++i)
            if (Reply& r = replies[read.first + i])
                facts.properties[kAccessibleProperties[i]] = read_property(r->get());
    }
    // The calls after the properties'.
    auto reply = [&](std::size_t i) -> Reply& {
        return replies[read.first + read.property_calls - 1 + i];
    };
    if (reply(1)) facts.states = StateSet(read_u32_array(reply(1)->get()));
    if (facts.states.has(AtspiState::defunct)) return std::unexpected(ffi::kAxErrorInvalidElement);
    std::optional<ObjectKind> kind = read.kind;
    if (!kind) {
        kind =
            ObjectKind{reply(2) ? role_name_of(reply(2)->get()) : "",
                       reply(3) ? read_string_array(reply(3)->get()) : std::vector<std::string>{}};
        if (reply(2) && reply(3)) remember_kind(read.object, *kind);
    }
    facts.role_name = kind->role_name;
    facts.interfaces = kind->interfaces;
    for (std::size_t i = 0; i < read.slots.size(); ++i) {
        if (Reply& r = replies[read.first + read.first_part + i])
            take_part(facts, read.slots[i], r->get());
    }
    if (!read.kind) read_interface_parts(facts, parts, timeout_ms);
    if ((parts & kPartActions) && !facts.actions.empty()) use_own_action_names(facts, timeout_ms);
    return facts;
}

// Whether an object may have children: all but those whose child count says none. Most
// objects of a window are leaves, and asking a leaf for its children is a call for nothing.
bool may_have_children(const ObjectFacts& facts) {
    auto it = facts.properties.find("ChildCount");
    return it == facts.properties.end() || !it->second.number || *it->second.number != 0;
}

// The children of the objects read, in one batch after the first (whose properties give the
// child counts), but for an only child the application's cache gives; and the kinds of those
// children the cache lacks in one more when any is not yet known.
void read_children(std::vector<AxResult<ObjectFacts>>& read, const CacheSnapshot* snapshot,
                   int timeout_ms) {
    std::vector<ObjectFacts*> parents;
    std::vector<Call> calls;
    auto in_cache = [&](const ObjectRef& object) {
        return snapshot && object.bus == snapshot->bus() && snapshot->find(object.path);
    };
    for (AxResult<ObjectFacts>& facts : read) {
        if (!facts || !may_have_children(*facts)) continue;
        if (snapshot && facts->object.bus == snapshot->bus()) {
            if (std::optional<ObjectRef> only = snapshot->only_child(facts->object.path)) {
                facts->children = {std::move(*only)};
                continue;
            }
        }
        parents.push_back(&*facts);
        calls.push_back(wire_call(facts->object, kAccessibleInterface, "GetChildren"));
    }
    if (calls.empty()) return;
    std::vector<Reply> replies = call_all(std::move(calls), timeout_ms);
    std::vector<ObjectRef> children;
    for (std::size_t i = 0; i < parents.size(); ++i) {
        if (!replies[i]) continue;
        parents[i]->children = read_objects(replies[i]->get());
        for (const ObjectRef& child : parents[i]->children)
            if (!in_cache(child)) children.push_back(child);
    }
    learn_kinds(children, timeout_ms);
}

// The options the popup buttons among the objects read show: the selected child of each one's
// own selection (GTK), else of its popup list's (the list of a web page's <select>), for all
// of them in a few batches; after their children, which a popup list is found among.
void read_chosen_options(std::vector<AxResult<ObjectFacts>>& read, const CacheSnapshot* snapshot,
                         int timeout_ms) {
    std::vector<ObjectFacts*> buttons;
    for (AxResult<ObjectFacts>& facts : read) {
        if (facts && facts->role_name == "combo box" && !facts->states.has(AtspiState::editable))
            buttons.push_back(&*facts);
    }
    std::vector<ObjectFacts*> own;
    std::vector<ObjectRef> holders;
    for (ObjectFacts* button : buttons) {
        if (!button->has_interface(kSelectionInterface)) continue;
        own.push_back(button);
        holders.push_back(button->object);
    }
    std::vector<std::optional<std::string>> names = chosen_names(holders, snapshot, timeout_ms);
    for (std::size_t i = 0; i < own.size(); ++i) own[i]->chosen_option = std::move(names[i]);
    std::vector<ObjectFacts*> unanswered;
    for (ObjectFacts* button : buttons)
        if (!button->chosen_option) unanswered.push_back(button);
    std::vector<std::optional<ObjectRef>> lists = first_children(unanswered, timeout_ms);
    std::vector<ObjectFacts*> listed;
    holders.clear();
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (!lists[i]) continue;
        listed.push_back(unanswered[i]);
        holders.push_back(std::move(*lists[i]));
    }
    names = chosen_names(holders, snapshot, timeout_ms);
    for (std::size_t i = 0; i < listed.size(); ++i) listed[i]->chosen_option = std::move(names[i]);
}

}  // namespace

bool is_shown(const ObjectFacts& facts) {
    if (facts.states.has(AtspiState::showing)) return true;
    return facts.states.has(AtspiState::visible) &&
           toolkit_of(facts.object.bus).marks_only_windows_showing;
}

bool ObjectFacts::has_interface(std::string_view name) const {
    return std::find(interfaces.begin(), interfaces.end(), name) != interfaces.end();
}

std::optional<std::string> ObjectFacts::name() const {
    auto it = properties.find("Name");
    if (it == properties.end() || !it->second.text || it->second.text->empty()) return std::nullopt;
    return it->second.text;
}

AxRole ObjectFacts::ax_role() const {
    AxRole role = ax_role_of(role_name, states);
    if (role.role != "AXWindow") return role;
    auto parent = properties.find("Parent");
    if (parent == properties.end() || !parent->second.object) return role;
    const std::string& path = parent->second.object->path;
    if (path == kRootPath || path == kNullPath) return role;
    return {"AXGroup", std::nullopt};
}

AxResult<ObjectFacts> read_object(const ObjectRef& object, pid_t pid, unsigned parts,
                                  int timeout_ms) {
    return std::move(read_objects({object}, pid, parts, timeout_ms).front());
}

namespace {

// The snapshot a walk's read takes its objects' facts from: only a read of children (a walk's)
// uses one, and not one that asks for what the cache lacks.
std::shared_ptr<const CacheSnapshot> snapshot_for(const std::vector<ObjectRef>& objects,
                                                  unsigned parts, int timeout_ms) {
    if (!(parts & kPartChildren) || (parts & kPartIdentifier) || objects.empty()) return nullptr;
    const std::string& bus = objects.front().bus;
    if (bus.empty() || !toolkit_of(bus).keeps_full_cache) return nullptr;
    return cache_snapshot(bus, timeout_ms);
}

}  // namespace

std::vector<AxResult<ObjectFacts>> read_objects(const std::vector<ObjectRef>& objects, pid_t pid,
                                                unsigned parts, int timeout_ms) {
    const std::shared_ptr<const CacheSnapshot> snapshot = snapshot_for(objects, parts, timeout_ms);
    std::vector<Call> calls;
    std::vector<QueuedRead> queued;
    queued.reserve(objects.size());
    for (const ObjectRef& object : objects)
        queued.push_back(queue_read(object, parts, snapshot.get(), calls));
    std::vector<Reply> replies = call_all(std::move(calls), timeout_ms);
    std::vector<AxResult<ObjectFacts>> out;
    out.reserve(objects.size());
    for (const QueuedRead& read : queued)
        out.push_back(finish_read(read, pid, parts, replies, timeout_ms));
    if (parts & kPartChildren) read_children(out, snapshot.get(), timeout_ms);
    if (parts & kPartChosenOption) read_chosen_options(out, snapshot.get(), timeout_ms);
    return out;
}

std::vector<ObjectRef> with_descendants_to_read(const std::vector<ObjectRef>& objects,
                                                unsigned parts, std::size_t most, int timeout_ms) {
    const std::shared_ptr<const CacheSnapshot> snapshot = snapshot_for(objects, parts, timeout_ms);
    if (!snapshot) return objects;
    return snapshot->with_shown_descendants(objects, most);
}

unsigned parts_for_attribute(std::string_view name) {
    if (name == "AXChildren" || name == "AXWindows") return kPartChildren;
    if (name == "AXPosition" || name == "AXSize" || name == "AXFrame") return kPartExtents;
    if (name == "AXValue") return kPartText | kPartValue | kPartChosenOption;
    if (name == "AXMenuItemCmdChar" || name == "AXMenuItemCmdModifiers" ||
        name == "AXMenuItemCmdVirtualKey")
        return kPartKeyBinding;
    if (name == "AXPlaceholderValue") return kPartAttributes;
    if (name == "AXNumberOfCharacters") return kPartText;
    if (name == "AXSelectedText" || name == "AXSelectedTextRange") return kPartSelection;
    if (name == "AXMinValue" || name == "AXMaxValue") return kPartValue;
    if (name == "AXIdentifier") return kPartIdentifier;
    return 0;
}

AxResult<Cf> attribute_of(const ObjectFacts& facts, std::string_view name) {
    return attribute_of(facts, facts.ax_role(), name);
}

AxResult<Cf> attribute_of(const ObjectFacts& facts, const AxRole& role, std::string_view name) {
    if (name == "AXChildren") return children_of(facts, role);
    if (name == "AXPosition" || name == "AXSize") {
        if (!facts.extents) return std::unexpected(ffi::kAxErrorNoValue);
        const auto& e = *facts.extents;
        if (name == "AXPosition") return ffi::make_ax_point({double(e[0]), double(e[1])});
        return ffi::make_ax_size({double(e[2]), double(e[3])});
    }
    if (name == "AXValue") return value_of(facts, role);
    if (name == "AXPlaceholderValue") {
        auto it = facts.attributes.find("placeholder-text");
        if (it == facts.attributes.end()) return std::unexpected(ffi::kAxErrorNoValue);
        return ffi::make_cf_string(it->second);
    }
    if (name == "AXNumberOfCharacters") {
        if (!facts.text) return std::unexpected(ffi::kAxErrorNoValue);
        return ffi::make_cf_integer(utf16_offset(*facts.text, INT64_MAX));
    }
    if (name == "AXMenuItemCmdChar" || name == "AXMenuItemCmdModifiers" ||
        name == "AXMenuItemCmdVirtualKey")
        return menu_item_attribute(facts, name);
    if (name == "AXSelectedTextRange") return selected_range(facts);
    if (name == "AXSelectedText") return selected_text(facts);
    if (name == "AXMinValue" || name == "AXMaxValue") {
        auto it = facts.value.find(name == "AXMinValue" ? "MinimumValue" : "MaximumValue");
        if (it == facts.value.end() || !it->second.number)
            return std::unexpected(ffi::kAxErrorNoValue);
        return ffi::make_cf_double(*it->second.number);
    }
    return basic_attribute(facts, role, name);
}

Cf make_element(pid_t pid, const ObjectRef& object) {
    return make_object<BusElement>(pid, object.bus, object.path);
}

std::int64_t utf16_offset(std::string_view text, std::int64_t characters) {
    std::int64_t units = 0;
    std::size_t at = 0;
    for (std::int64_t i = 0; i < characters && at < text.size(); ++i) {
        units += common::next_scalar(text, at) > 0xFFFF ? 2 : 1;
    }
    return units;
}

std::int64_t character_offset(std::string_view text, std::int64_t utf16_units) {
    std::int64_t units = 0;
    std::int64_t characters = 0;
    std::size_t at = 0;
    while (units < utf16_units && at < text.size()) {
        units += common::next_scalar(text, at) > 0xFFFF ? 2 : 1;
        ++characters;
    }
    return characters;
}

}  // namespace platform::linux_desktop
