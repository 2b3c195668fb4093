// The accessibility calls that take more than one object's facts: an application's windows
// and focus, writing attributes, performing actions, hit testing, and finding the desktop's
// window of a window object. Private to the Linux platforms.
//
// Writes: "AXValue" sets a text's contents (EditableText) or a value (Value); "AXSelectedText"
// replaces the selection (or inserts at the caret); "AXSelectedTextRange" selects a range (a
// caret when empty); "AXFocused" grabs the focus; "AXFrontmost" and "AXMain" activate the
// application's or the window's desktop window. Actions: AXPress and AXShowMenu through the
// object's own actions (see atspi_roles.h), AXIncrement and AXDecrement through its value,
// AXRaise through the window manager.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "computer/ffi/accessibility.h"
#include "platform/freedesktop/atspi_object.h"

namespace platform::linux_desktop {

using computer::ffi::AxCode;
using computer::ffi::CfRef;

// The application's windows that are showing, front to back as far as the bus says.
AxResult<Cf> shown_windows(pid_t pid, const ObjectRef& app, int timeout_ms);
// The active window, else the first showing one.
AxResult<Cf> active_window(pid_t pid, const ObjectRef& app, int timeout_ms);
// The menu bar of the active window (else the first showing one): the first "menu bar"
// within its top levels.
AxResult<Cf> menu_bar(pid_t pid, const ObjectRef& app, int timeout_ms);
// The object with the keyboard focus in the active window.
AxResult<Cf> focused_element(pid_t pid, const ObjectRef& app, int timeout_ms);

bool is_settable(const ObjectFacts& facts, std::string_view attribute);
AxCode set_object_attribute(pid_t pid, const ObjectRef& object, std::string_view attribute,
                            CfRef value, int timeout_ms);

std::vector<std::string> ax_actions_of(const ObjectFacts& facts);
AxCode perform_object_action(pid_t pid, const ObjectRef& object, std::string_view action,
                             int timeout_ms);

AxResult<Cf> element_at_point(pid_t pid, const ObjectRef& app, float x, float y, int timeout_ms);

// The desktop's window of a window object: the process's window of the same title, else of
// the same frame; 0 when none matches.
AxResult<std::uint32_t> window_of(const ObjectFacts& window);

}  // namespace platform::linux_desktop
