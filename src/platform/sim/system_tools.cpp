// Paths of the stand-in system tools and of the desktop's folders.
#include "computer/ffi/system_tools.h"

#include "platform/portable/built_tools.h"
#include "sim/client/desktop_root.h"

namespace computer::ffi {

namespace {

const char* tool_name(SystemTool tool) {
    switch (tool) {
        case SystemTool::screencapture:
            return "screencapture";
        case SystemTool::sips:
            return "sips";
        case SystemTool::mdfind:
            return "mdfind";
        case SystemTool::open:
            return "open";
    }
    return "open";
}

}  // namespace

std::string system_tool_path(SystemTool tool) {
    return platform::portable::built_tool_path(tool_name(tool));
}

std::string system_path(std::string_view mac_path) {
    return ::sim::client::desktop_root() + std::string(mac_path);
}

}  // namespace computer::ffi
