// The command-line tools the helper runs on the Linux desktops: the platform's capture tool and
// the launch tool, built with it (found as platform/portable/built_tools.h says). There is no
// Spotlight here, so the search tool is one that finds nothing (desktop entries are looked up in
// their folders directly), and no image converter: pictures are resized in-process.
#include "computer/ffi/system_tools.h"

#include "platform/freedesktop/window_system.h"
#include "platform/portable/built_tools.h"

namespace computer::ffi {

std::string system_tool_path(SystemTool tool) {
    switch (tool) {
        case SystemTool::screencapture:
            return platform::portable::built_tool_path(
                std::string(platform::linux_desktop::capture_tool_name()));
        case SystemTool::open:
            return platform::portable::built_tool_path("nivra-xdg-open");
        case SystemTool::mdfind:
            return "/bin/true";
        case SystemTool::sips:
            break;
    }
    // No converter: running it fails to start, which the capture reports.
    return "/nonexistent/sips";
}

std::string system_path(std::string_view mac_path) {
    // The Mac's folders do not exist here; the path stands for itself.
    return std::string(mac_path);
}

}  // namespace computer::ffi
