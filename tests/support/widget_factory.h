// The application most tests of the Linux desktop builds (X11 and Wayland) drive: GTK 3's widget
// factory, which has a page for every GTK 3 widget kind, known to the helper by its desktop entry.
#pragma once

namespace test_support {

inline constexpr const char* kWidgetFactory = "gtk3-widget-factory";

}  // namespace test_support
