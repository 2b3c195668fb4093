// The command-line tools the helper runs on a Wayland desktop: the capture tool of this
// platform and the launch tool of the Linux desktops, built with it. As on X11, there is no
// Spotlight (the search finds nothing) and no image converter.
#include "computer/ffi/system_tools.h"

#include "platform/portable/built_tools.h"

namespace computer::ffi {

std::string system_tool_path(SystemTool tool) {
    switch (tool) {
        case SystemTool::screencapture:
            return platform::portable::built_tool_path("nivra-wayland-screencapture");
        case SystemTool::open:
            return platform::portable::built_tool_path("nivra-xdg-open");
        case SystemTool::mdfind:
            return "/bin/true";
        case SystemTool::sips:
            break;
    }
    return "/nonexistent/sips";
}

std::string system_path(std::string_view mac_path) {
    return std::string(mac_path);
}

}  // namespace computer::ffi
