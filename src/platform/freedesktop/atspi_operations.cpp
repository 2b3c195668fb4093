/*
 * Finds an application's windows, menu bar, focused element and the element at a point over the
 * accessibility bus, and turns AX attribute writes and actions into bus calls or window
 * activations. The searches begin with windows_of, which puts an active window first, and hand
 * back elements made from the object found. Writes and actions work on a fresh read of the object,
 * whose parts must cover what the chosen helper looks at, since a part that was not asked for
 * looks the same as one the object lacks. Window raising leaves the bus: window_of matches the
 * object to a desktop window, and the window system activates that.
 */
#include "platform/freedesktop/atspi_operations.h"

#include <algorithm>
#include <cmath>

#include "platform/freedesktop/bus_element.h"
#include "platform/freedesktop/window_system.h"

namespace platform::linux_desktop {

using namespace platform::portable;

namespace ffi = computer::ffi;

namespace {

// A child of the application that was showing when asked, with whether it was active at that
// moment. Both marks come from one state reply, so they agree with each other.
struct ShownWindow {
    ObjectRef object;
    bool active = false;
};

// The application's children that are showing, the active one first.
AxResult<std::vector<ShownWindow>> windows_of(pid_t pid, const ObjectRef& app, int timeout_ms) {
    // Losing the application itself is an error for the caller, while a child that fails to answer
    // below is merely left out, so one closing window does not hide the others.
    AxResult<ObjectFacts> facts = read_object(app, pid, kPartChildren, timeout_ms);
    if (!facts) return std::unexpected(facts.error());
    // The state calls go out as one batch, one per child in child order. The loop below relies on
    // that: reply i belongs to child i, so no child may be skipped when the calls are built.
    std::vector<Call> calls;
    for (const ObjectRef& child : facts->children)
        calls.push_back(wire_call(child, kAccessibleInterface, "GetState"));
    std::vector<Reply> states = call_all(std::move(calls), timeout_ms);
    std::vector<ShownWindow> out;
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (!states[i]) continue;
        StateSet set(read_u32_array(states[i]->get()));
        if (!set.has(AtspiState::showing)) continue;
        out.push_back({facts->children[i], set.has(AtspiState::active)});
    }
    // The stable partition keeps the application's own order within the active and the inactive
    // windows. With A, B and C showing and C active, the result is C, A, B. If none is active the
    // order is unchanged and the first entry is just the first showing window, so a caller that
    // needs an active one must check the flag.
    std::stable_partition(out.begin(), out.end(), [](const ShownWindow& w) { return w.active; });
    return out;
}

// An accessibility-bus call whose reply is a boolean: success when it says true.
AxCode boolean_call(Message call, int timeout_ms) {
    // A bus error is passed on as it is. A reply of false, or one that holds no readable boolean,
    // becomes a plain failure, so callers can tell an object that refused from a call that did not
    // get through.
    Reply reply = call_one(std::move(call), timeout_ms);
    if (!reply) return reply.error();
    return read_bool(reply->get()).value_or(false) ? ffi::kAxSuccess : ffi::kAxErrorFailure;
}

// Writes the value through the standard D-Bus properties interface. Its Set method returns no
// boolean, so the arrival of a reply without an error counts as success and boolean_call would not
// fit here.
AxCode set_current_value(const ObjectRef& object, double value, int timeout_ms) {
    Message call = method_call(object, DBUS_INTERFACE_PROPERTIES, "Set");
    append_property_double(call.get(), kValueInterface, "CurrentValue", value);
    Reply reply = call_one(std::move(call), timeout_ms);
    return reply ? ffi::kAxSuccess : reply.error();
}

// Empty both when the property is missing and when it holds something other than a number. The
// facts must have been read with kPartValue.
std::optional<double> value_property(const ObjectFacts& facts, const char* name) {
    auto it = facts.value.find(name);
    return it == facts.value.end() ? std::nullopt : it->second.number;
}

// Writes the text of an editable object, else the number of one with a value. Text comes first, so
// a control offering both takes strings as typed, and a value that is not a string is refused
// there without trying the number. Interfaces and states are enough to choose, and those come with
// every read.
AxCode set_value(const ObjectFacts& facts, CfRef value, int timeout_ms) {
    if (facts.has_interface(kEditableTextInterface) && facts.states.has(AtspiState::editable)) {
        std::optional<std::string> text = ffi::cf_string(value);
        if (!text) return ffi::kAxErrorIllegalArgument;
        Message call = method_call(facts.object, kEditableTextInterface, "SetTextContents");
        append_string(call.get(), text->c_str());
        return boolean_call(std::move(call), timeout_ms);
    }
    if (facts.has_interface(kValueInterface)) {
        std::optional<double> number = ffi::cf_number_double(value);
        if (!number) {
            // A number may also arrive as text, but the whole string must parse: "42" gives 42,
            // while "42px" is refused because parsing stops at the p. An empty string leaves the
            // end pointer on the terminator as well, hence the separate test for it.
            if (auto text = ffi::cf_string(value)) {
                char* end = nullptr;
                double parsed = std::strtod(text->c_str(), &end);
                if (end && *end == '\0' && !text->empty()) number = parsed;
            }
        }
        // Parsing accepts words such as "inf" and "nan", so the finite test is needed even after a
        // successful parse.
        if (!number || !std::isfinite(*number)) return ffi::kAxErrorIllegalArgument;
        return set_current_value(facts.object, *number, timeout_ms);
    }
    return ffi::kAxErrorAttributeUnsupported;
}

// Replaces the selection (or inserts at the caret) with `value`.
AxCode set_selected_text(const ObjectFacts& facts, CfRef value, int timeout_ms) {
    if (!facts.has_interface(kEditableTextInterface)) return ffi::kAxErrorAttributeUnsupported;
    std::optional<std::string> text = ffi::cf_string(value);
    if (!text) return ffi::kAxErrorIllegalArgument;
    // Offsets here are characters, as the toolkit reports them, so no UTF-16 conversion is needed.
    // Without a known caret the insertion goes to the start of the text.
    std::int32_t start = facts.caret.value_or(0);
    std::int32_t end = start;
    if (facts.selection && (*facts.selection)[1] > (*facts.selection)[0]) {
        start = (*facts.selection)[0];
        end = (*facts.selection)[1];
    }
    // Erasing comes first and moves only what follows the selection's start, so that offset still
    // holds for the insertion. With characters 5 to 9 selected, they are deleted and the new text
    // goes in at 5. If the deletion is refused, nothing is inserted.
    if (end > start) {
        Message erase = method_call(facts.object, kEditableTextInterface, "DeleteText");
        append_i32(erase.get(), start);
        append_i32(erase.get(), end);
        if (AxCode code = boolean_call(std::move(erase), timeout_ms); code != ffi::kAxSuccess)
            return code;
    }
    Message insert = method_call(facts.object, kEditableTextInterface, "InsertText");
    append_i32(insert.get(), start);
    append_string(insert.get(), text->c_str());
    append_i32(insert.get(), static_cast<std::int32_t>(text->size()));  // bytes, as GTK reads it
    return boolean_call(std::move(insert), timeout_ms);
}

// Selects a range given in UTF-16 units, which needs the text itself to convert to characters; the
// caller must have read kPartText.
AxCode set_selected_range(const ObjectFacts& facts, CfRef value, int timeout_ms) {
    if (!facts.has_interface(kTextInterface) || !facts.text)
        return ffi::kAxErrorAttributeUnsupported;
    std::optional<ffi::Range> range = ffi::ax_value_range(value);
    if (!range || range->location < 0 || range->length < 0) return ffi::kAxErrorIllegalArgument;
    // In a text of "a", an emoji outside the basic plane and "b", the emoji takes two units. A
    // range at location 3 with length 1 therefore becomes characters 2 to 3. Both ends are
    // converted separately because the length in characters can differ from the length in units.
    auto start = static_cast<std::int32_t>(character_offset(*facts.text, range->location));
    auto end =
        static_cast<std::int32_t>(character_offset(*facts.text, range->location + range->length));
    // An empty range means placing the caret. The test follows the conversion, so a range lying
    // wholly past the end clamps to an empty one and puts the caret at the end.
    if (end == start) {
        Message call = method_call(facts.object, kTextInterface, "SetCaretOffset");
        append_i32(call.get(), start);
        return boolean_call(std::move(call), timeout_ms);
    }
    // SetSelection changes an existing selection, here number 0, and can fail when the object has
    // none yet. AddSelection then creates it, and its result is the one reported.
    Message call = method_call(facts.object, kTextInterface, "SetSelection");
    append_i32(call.get(), 0);
    append_i32(call.get(), start);
    append_i32(call.get(), end);
    if (boolean_call(std::move(call), timeout_ms) == ffi::kAxSuccess) return ffi::kAxSuccess;
    Message add = method_call(facts.object, kTextInterface, "AddSelection");
    append_i32(add.get(), start);
    append_i32(add.get(), end);
    return boolean_call(std::move(add), timeout_ms);
}

// Selects the object among its parent's children (a tab, a row).
AxCode select_in_parent(const ObjectFacts& facts, int timeout_ms) {
    auto parent = facts.properties.find("Parent");
    if (parent == facts.properties.end() || !parent->second.object)
        return ffi::kAxErrorAttributeUnsupported;
    // The Selection interface belongs to the parent and names children by index, so the object is
    // first asked for its place. The index is fetched at the moment of use because it changes as
    // siblings come and go.
    Reply index =
        call_one(method_call(facts.object, kAccessibleInterface, "GetIndexInParent"), timeout_ms);
    if (!index) return index.error();
    Message call = method_call(*parent->second.object, "org.a11y.atspi.Selection", "SelectChild");
    append_i32(call.get(), read_i32(index->get()).value_or(-1));
    AxCode code = boolean_call(std::move(call), timeout_ms);
    return code == ffi::kAxErrorAttributeUnsupported ? ffi::kAxErrorAttributeUnsupported : code;
}

// Brings the application forward through its first listed window in layer 0. The outcome of that
// one activation is the answer; later windows are not tried.
AxCode activate_pid(pid_t pid) {
    for (const DesktopWindow& window : desktop_windows()) {
        if (window.pid == pid && window.layer == 0)
            return activate_desktop_window(window.id) ? ffi::kAxSuccess
                                                      : ffi::kAxErrorCannotComplete;
    }
    return ffi::kAxErrorCannotComplete;
}

// Moves the value one step up (direction 1) or down (-1), using the facts' value properties.
// Without a current value there is nothing to step from, so the action is unsupported.
AxCode step_value(const ObjectFacts& facts, double direction, int timeout_ms) {
    auto current = value_property(facts, "CurrentValue");
    if (!current) return ffi::kAxErrorActionUnsupported;
    double low = value_property(facts, "MinimumValue").value_or(-INFINITY);
    double high = value_property(facts, "MaximumValue").value_or(INFINITY);
    double step = value_property(facts, "MinimumIncrement").value_or(0);
    // A missing, zero or NaN increment falls back to a tenth of the range, or to 1 when the range
    // is open or empty. From 0 to 100 with no increment the step is 10, so 95 stepped up gives
    // 105, which the clamp below brings back to 100.
    if (!(step > 0)) step = std::isfinite(high - low) && high > low ? (high - low) / 10 : 1;
    return set_current_value(facts.object, std::clamp(*current + direction * step, low, high),
                             timeout_ms);
}

// Goes by the AX role and not the toolkit's role name, so a dialog nested in another window counts
// as a group and is not raised by itself.
bool is_window(const ObjectFacts& facts) {
    return facts.ax_role().role == "AXWindow";
}

}  // namespace

// An application with no showing window gives an empty array, not an error, unlike the searches
// for a single element below.
AxResult<Cf> shown_windows(pid_t pid, const ObjectRef& app, int timeout_ms) {
    auto windows = windows_of(pid, app, timeout_ms);
    if (!windows) return std::unexpected(windows.error());
    std::vector<Cf> items;
    for (const ShownWindow& w : *windows) items.push_back(make_element(pid, w.object));
    return ffi::make_cf_array(std::move(items));
}

// Falls back to the first showing window when none is marked active, so an application in the
// background still has an answer.
AxResult<Cf> active_window(pid_t pid, const ObjectRef& app, int timeout_ms) {
    auto windows = windows_of(pid, app, timeout_ms);
    if (!windows) return std::unexpected(windows.error());
    if (windows->empty()) return std::unexpected(ffi::kAxErrorNoValue);
    return make_element(pid, windows->front().object);
}

AxResult<Cf> menu_bar(pid_t pid, const ObjectRef& app, int timeout_ms) {
    // A window's menu bar sits near its top: a few levels, each level one batch.
    constexpr int kMenuBarDepth = 4;
    auto windows = windows_of(pid, app, timeout_ms);
    if (!windows) return std::unexpected(windows.error());
    if (windows->empty()) return std::unexpected(ffi::kAxErrorNoValue);
    // The search goes level by level from the front window alone. The first round reads the window
    // itself, so four rounds reach its great-grandchildren.
    std::vector<ObjectRef> level = {windows->front().object};
    for (int depth = 0; depth < kMenuBarDepth && !level.empty(); ++depth) {
        std::vector<ObjectRef> next;
        for (AxResult<ObjectFacts>& facts : read_objects(level, pid, kPartChildren, timeout_ms)) {
            // An object that went away during the search costs only its own branch.
            if (!facts) continue;
            if (facts->role_name == "menu bar") return make_element(pid, facts->object);
            next.insert(next.end(), facts->children.begin(), facts->children.end());
        }
        level = std::move(next);
    }
    return std::unexpected(ffi::kAxErrorNoValue);
}

AxResult<Cf> focused_element(pid_t pid, const ObjectRef& app, int timeout_ms) {
    auto windows = windows_of(pid, app, timeout_ms);
    if (!windows) return std::unexpected(windows.error());
    // Stricter than active_window: a background application's front window may still hold an
    // object marked focused, but without an active window no element is reported.
    if (windows->empty() || !windows->front().active) return std::unexpected(ffi::kAxErrorNoValue);
    // One question to the window: its first descendant in the focused state.
    Message call = method_call(windows->front().object, kCollectionInterface, "GetMatches");
    DBusMessageIter it, rule, array, dict;
    dbus_message_iter_init_append(call.get(), &it);
    dbus_message_iter_open_container(&it, DBUS_TYPE_STRUCT, nullptr, &rule);
    // States travel as a bit set split over two 32-bit words. The focused bit lies in the first,
    // so the second stays zero.
    dbus_int32_t states[2] = {1 << static_cast<int>(AtspiState::focused), 0};
    dbus_int32_t none[4] = {0, 0, 0, 0};
    dbus_int32_t match_all = 1, match_any_empty = 0;
    // D-Bus checks arguments by type and position, so the rule's fields must be appended in
    // exactly this order: states, attributes, roles and interfaces, each followed by its match
    // type, then the invert flag. The unused criteria still have to be present, as empty arrays or
    // zeros.
    auto append_ints = [&](const dbus_int32_t* items, int n) {
        dbus_message_iter_open_container(&rule, DBUS_TYPE_ARRAY, "i", &array);
        for (int i = 0; i < n; ++i)
            dbus_message_iter_append_basic(&array, DBUS_TYPE_INT32, &items[i]);
        dbus_message_iter_close_container(&rule, &array);
    };
    append_ints(states, 2);
    dbus_message_iter_append_basic(&rule, DBUS_TYPE_INT32, &match_all);
    dbus_message_iter_open_container(&rule, DBUS_TYPE_ARRAY, "{ss}", &dict);
    dbus_message_iter_close_container(&rule, &dict);
    dbus_message_iter_append_basic(&rule, DBUS_TYPE_INT32, &match_any_empty);
    append_ints(none, 4);
    dbus_message_iter_append_basic(&rule, DBUS_TYPE_INT32, &match_any_empty);
    dbus_message_iter_open_container(&rule, DBUS_TYPE_ARRAY, "s", &array);
    dbus_message_iter_close_container(&rule, &array);
    dbus_message_iter_append_basic(&rule, DBUS_TYPE_INT32, &match_any_empty);
    dbus_bool_t invert = false;
    dbus_message_iter_append_basic(&rule, DBUS_TYPE_BOOLEAN, &invert);
    // The rule structure must be closed before the remaining arguments are appended to the
    // message.
    dbus_message_iter_close_container(&it, &rule);
    dbus_uint32_t canonical = 1;
    // One match is enough, so the application can stop at the first instead of listing more.
    dbus_int32_t count = 1;
    dbus_bool_t traverse = true;
    dbus_message_append_args(call.get(), DBUS_TYPE_UINT32, &canonical, DBUS_TYPE_INT32, &count,
                             DBUS_TYPE_BOOLEAN, &traverse, DBUS_TYPE_INVALID);
    Reply reply = call_one(std::move(call), timeout_ms);
    if (!reply) return std::unexpected(reply.error());
    std::vector<ObjectRef> found = read_objects(reply->get());
    if (found.empty()) return std::unexpected(ffi::kAxErrorNoValue);
    return make_element(pid, found.front());
}

// Answers from interfaces, states and role alone, so a read without extra parts is enough. A true
// answer says that the object offers the means, not that a given value will be accepted.
bool is_settable(const ObjectFacts& facts, std::string_view attribute) {
    if (attribute == "AXValue")
        return (facts.has_interface(kEditableTextInterface) &&
                facts.states.has(AtspiState::editable)) ||
               facts.has_interface(kValueInterface);
    if (attribute == "AXSelectedText")
        return facts.has_interface(kEditableTextInterface) &&
               facts.states.has(AtspiState::editable);
    if (attribute == "AXSelectedTextRange") return facts.has_interface(kTextInterface);
    if (attribute == "AXFocused") return facts.states.has(AtspiState::focusable);
    if (attribute == "AXSelected") return facts.states.has(AtspiState::selectable);
    if (attribute == "AXMain") return is_window(facts);
    return false;
}

AxCode set_object_attribute(pid_t pid, const ObjectRef& object, std::string_view attribute,
                            CfRef value, int timeout_ms) {
    // Being frontmost concerns the whole application, so it is settled before the object is read
    // and works even if that object no longer answers. A value other than true is refused, as
    // there is no request here for sending an application back.
    if (attribute == "AXFrontmost") {
        if (ffi::cf_bool(Cf::retain(value)) != true) return ffi::kAxErrorIllegalArgument;
        return activate_pid(pid);
    }
    // Each part asked for serves one helper: the selection and caret for replacing text, the text
    // for converting a range, the extents for matching a window in window_of. A new attribute that
    // looks at further facts must add its part here.
    unsigned parts = 0;
    if (attribute == "AXSelectedText") parts = kPartSelection;
    if (attribute == "AXSelectedTextRange") parts = kPartText;
    if (attribute == "AXMain") parts = kPartExtents;
    AxResult<ObjectFacts> facts = read_object(object, pid, parts, timeout_ms);
    if (!facts) return facts.error();
    if (attribute == "AXValue") return set_value(*facts, value, timeout_ms);
    if (attribute == "AXSelectedText") return set_selected_text(*facts, value, timeout_ms);
    if (attribute == "AXSelectedTextRange") return set_selected_range(*facts, value, timeout_ms);
    if (attribute == "AXFocused") {
        // Focus can be taken but not given up through this call, so false is an illegal argument.
        if (ffi::cf_bool(Cf::retain(value)) != true) return ffi::kAxErrorIllegalArgument;
        return boolean_call(method_call(object, kComponentInterface, "GrabFocus"), timeout_ms);
    }
    if (attribute == "AXSelected") return select_in_parent(*facts, timeout_ms);
    if (attribute == "AXMain" && is_window(*facts)) {
        AxResult<std::uint32_t> id = window_of(*facts);
        if (!id || *id == 0) return ffi::kAxErrorCannotComplete;
        return activate_desktop_window(*id) ? ffi::kAxSuccess : ffi::kAxErrorCannotComplete;
    }
    return ffi::kAxErrorAttributeUnsupported;
}

// Lists the AX actions in the toolkit's order, followed by those that come from the value
// interface or the role. The facts must have been read with kPartActions, or the toolkit's own
// actions will be absent.
std::vector<std::string> ax_actions_of(const ObjectFacts& facts) {
    std::vector<std::string> out;
    auto add = [&](std::string_view name) {
        // Several toolkit actions can map to the same AX action; it is listed once, and
        // perform_object_action runs the first of them.
        if (std::find(out.begin(), out.end(), name) == out.end()) out.emplace_back(name);
    };
    std::string_view role = facts.ax_role().role;
    for (const std::string& action : facts.actions) {
        if (auto ax = ax_action_of(action, role)) add(*ax);
    }
    // These two are carried out by writing the value, so they are offered even where the toolkit
    // lists no such action.
    if (facts.has_interface(kValueInterface) && (role == "AXSlider" || role == "AXIncrementor" ||
                                                 role == "AXTextField" || role == "AXScrollBar")) {
        add("AXIncrement");
        add("AXDecrement");
    }
    if (role == "AXWindow") add("AXRaise");
    return out;
}

AxCode perform_object_action(pid_t pid, const ObjectRef& object, std::string_view action,
                             int timeout_ms) {
    AxResult<ObjectFacts> facts =
        read_object(object, pid, kPartActions | kPartValue | kPartExtents, timeout_ms);
    if (!facts) return facts.error();
    // Stepping is tried before the toolkit's own actions. An object with the value interface but
    // no current value therefore gets an unsupported answer here and does not reach the loop
    // below.
    if ((action == "AXIncrement" || action == "AXDecrement") &&
        facts->has_interface(kValueInterface))
        return step_value(*facts, action == "AXIncrement" ? 1 : -1, timeout_ms);
    if (action == "AXRaise" && is_window(*facts)) {
        AxResult<std::uint32_t> id = window_of(*facts);
        if (!id || *id == 0) return ffi::kAxErrorCannotComplete;
        return activate_desktop_window(*id) ? ffi::kAxSuccess : ffi::kAxErrorCannotComplete;
    }
    const std::string_view role = facts->ax_role().role;
    // DoAction takes the position in the toolkit's own list, so the list must be searched
    // unfiltered and in order. If "press" is the third action and maps to the one wanted, 2 is
    // sent. The role passed to the mapping is the same as in ax_actions_of, so that what is listed
    // there is found here.
    for (std::size_t i = 0; i < facts->actions.size(); ++i) {
        if (ax_action_of(facts->actions[i], role) != action) continue;
        Message call = method_call(object, kActionInterface, "DoAction");
        append_i32(call.get(), static_cast<std::int32_t>(i));
        return boolean_call(std::move(call), timeout_ms);
    }
    return ffi::kAxErrorActionUnsupported;
}

AxResult<Cf> element_at_point(pid_t pid, const ObjectRef& app, float x, float y, int timeout_ms) {
    auto windows = windows_of(pid, app, timeout_ms);
    if (!windows) return std::unexpected(windows.error());
    // The toolkit is asked in its own coordinates.
    const computer::ffi::Point origin = frame_origin(pid);
    // With the frame's origin at 100, 50, the screen point 130, 80 is asked for as 30, 30.
    // Fractions are dropped when the coordinates are sent.
    x -= static_cast<float>(origin.x);
    y -= static_cast<float>(origin.y);
    // The active window is asked first, so where windows overlap it wins. A window that names no
    // child at the point is passed over for the next one, and a window itself is not returned.
    for (const ShownWindow& window : *windows) {
        ObjectRef at = window.object;
        bool inside = false;
        // Each answer is a direct child of the object asked; asking on finds the deepest.
        for (int depth = 0; depth < 64; ++depth) {
            Message call = method_call(at, kComponentInterface, "GetAccessibleAtPoint");
            append_i32(call.get(), static_cast<std::int32_t>(x));
            append_i32(call.get(), static_cast<std::int32_t>(y));
            append_u32(call.get(), 0);
            Reply reply = call_one(std::move(call), timeout_ms);
            // An error ends the descent in this window but keeps the deepest object found so far.
            // A null path, an empty bus name or the object itself likewise means there is nothing
            // deeper.
            if (!reply) break;
            std::optional<ObjectRef> child = read_object(reply->get());
            if (!child || child->path == kNullPath || child->bus.empty() || *child == at) break;
            at = std::move(*child);
            inside = true;
        }
        if (inside) return make_element(pid, at);
    }
    return std::unexpected(ffi::kAxErrorNoValue);
}

// Matches an accessible window to a desktop window of the same process, as the two sides share no
// identifier here: first by equal title, then by position and size, then by being the only
// candidate. The result 0 means no match, and callers must test for it besides the error.
AxResult<std::uint32_t> window_of(const ObjectFacts& window) {
    std::optional<std::string> title = window.name();
    std::vector<DesktopWindow> candidates;
    for (DesktopWindow& w : desktop_windows()) {
        if (w.pid == window.pid && w.layer == 0) candidates.push_back(std::move(w));
    }
    if (title) {
        for (const DesktopWindow& w : candidates)
            if (w.title == *title) return static_cast<std::uint32_t>(w.id);
    }
    if (window.extents) {
        const auto& e = *window.extents;
        for (const DesktopWindow& w : candidates) {
            // Each side may differ by one unit to absorb rounding. Extents of 100, 80, 640, 480
            // match bounds of 101, 80, 640, 479, but not an x of 102. This step needs kPartExtents
            // in the read and is passed over without it.
            if (std::abs(w.bounds.x - e[0]) <= 1 && std::abs(w.bounds.y - e[1]) <= 1 &&
                std::abs(w.bounds.width - e[2]) <= 1 && std::abs(w.bounds.height - e[3]) <= 1)
                return static_cast<std::uint32_t>(w.id);
        }
    }
    // A lone window is accepted even when its title and bounds disagree; with several candidates
    // left, no guess is made.
    if (candidates.size() == 1) return static_cast<std::uint32_t>(candidates.front().id);
    return 0u;
}

}  // namespace platform::linux_desktop
