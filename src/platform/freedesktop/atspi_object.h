// What one object on the accessibility bus says about itself, read in batches of calls,
// and the AX attributes that follows from it.
//
// Every read asks for the object's properties, role name, states and interfaces (a walk's read
// of a GTK 3 application takes them from its cache: see atspi_cache.h); the other parts (children,
// extents, text, value, attributes, actions, selection, key binding, the option a popup button
// shows) only when asked for. A read's calls are sent together, and the children's after them to
// the objects whose child count is not zero, so one read costs two round trips to the application.
// The first call's failure is the read's failure (the object gone, the application not answering);
// a later part that fails is simply missing. The options popup buttons show take a few more
// batches, for all the combo boxes of a read at once: the selected child of each one's selection
// (its own, else its popup list's) and that child's name, which the cache gives where it has the
// child. Private to the Linux platforms.
#pragma once

#include <sys/types.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "computer/ffi/accessibility.h"
#include "platform/freedesktop/atspi_bus.h"
#include "platform/freedesktop/atspi_roles.h"

namespace platform::linux_desktop {

using computer::ffi::AxResult;
using computer::ffi::Cf;

inline constexpr const char* kComponentInterface = "org.a11y.atspi.Component";
inline constexpr const char* kTextInterface = "org.a11y.atspi.Text";
inline constexpr const char* kEditableTextInterface = "org.a11y.atspi.EditableText";
inline constexpr const char* kValueInterface = "org.a11y.atspi.Value";
inline constexpr const char* kActionInterface = "org.a11y.atspi.Action";
inline constexpr const char* kCollectionInterface = "org.a11y.atspi.Collection";
inline constexpr const char* kSelectionInterface = "org.a11y.atspi.Selection";

// Parts of a read beyond the basic facts.
enum ObjectPart : unsigned {
    kPartChildren = 1,
    kPartExtents = 2,
    kPartText = 4,
    kPartValue = 8,
    kPartAttributes = 16,
    kPartActions = 32,
    kPartSelection = 64 | 4,  // the selection is measured on the text
    kPartChosenOption = 128,  // the option a popup button shows (its selected child's name)
    kPartKeyBinding = 256,
    kPartIdentifier = 512,  // the accessible id, which an application's cache does not carry
};

struct ObjectFacts {
    ObjectRef object;
    pid_t pid = 0;
    std::string role_name;
    StateSet states;
    std::vector<std::string> interfaces;
    std::map<std::string, Property> properties;
    std::vector<ObjectRef> children;
    std::optional<std::array<std::int32_t, 4>> extents;  // x, y, width, height on screen
    std::optional<std::string> text;
    std::map<std::string, Property> value;
    std::map<std::string, std::string> attributes;
    std::vector<std::string> actions;
    std::optional<std::array<std::int32_t, 2>> selection;  // character offsets
    std::optional<std::int32_t> caret;
    std::optional<std::string> chosen_option;
    std::optional<std::string> key_binding;  // of the first action

    bool has_interface(std::string_view name) const;
    std::optional<std::string> name() const;
    // The role by `ax_role_of`, except that a window role inside another window (a file
    // chooser in its dialog, an alert in a page) is a group: a window is the application's
    // child.
    AxRole ax_role() const;
};

AxResult<ObjectFacts> read_object(const ObjectRef& object, pid_t pid, unsigned parts,
                                  int timeout_ms);
// Several objects of one application in one batch.
std::vector<AxResult<ObjectFacts>> read_objects(const std::vector<ObjectRef>& objects, pid_t pid,
                                                unsigned parts, int timeout_ms);

// `objects`, then as many as `most` of their descendants that a read of `parts` below them
// will want, where the application's cache tells them (a walk's read of a GTK 3 application):
// reading them in one batch costs two round trips instead of two for each level.
std::vector<ObjectRef> with_descendants_to_read(const std::vector<ObjectRef>& objects,
                                                unsigned parts, std::size_t most, int timeout_ms);

// Whether the toolkit of the application on `bus` gives its elements' positions within their
// window whatever coordinates are asked for (GTK 4 does, even on X11).
bool places_elements_in_window(const std::string& bus);

// Whether the object is on screen as its toolkit marks it: showing, or visible for GTK 4,
// whose bridge marks only its windows showing.
bool is_shown(const ObjectFacts& facts);

// The parts an AX attribute needs beyond the basic facts.
unsigned parts_for_attribute(std::string_view attribute);

// The AX attribute `name` of a read object; `kAxErrorNoValue` when it has none and
// `kAxErrorAttributeUnsupported` when it is not one this desktop knows.
AxResult<Cf> attribute_of(const ObjectFacts& facts, std::string_view name);
// The same, for an object whose role is already known (`facts.ax_role()`): several attributes
// of one object then work the role out once.
AxResult<Cf> attribute_of(const ObjectFacts& facts, const AxRole& role, std::string_view name);

// An element for an object of the application `pid`.
Cf make_element(pid_t pid, const ObjectRef& object);

// Character offsets of `text` as UTF-16 units, and back (offsets past the end clamp).
std::int64_t utf16_offset(std::string_view text, std::int64_t characters);
std::int64_t character_offset(std::string_view text, std::int64_t utf16_units);

}  // namespace platform::linux_desktop
