// Paths of the stand-in system tools and of the desktop's folders.
#include "computer/ffi/system_tools.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "sim/client/desktop_root.h"

namespace computer::ffi {

namespace {

std::string tool_name(SystemTool tool) {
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

bool is_executable_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::string executable_dir() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return self.parent_path().string();
}

}  // namespace

std::string system_tool_path(SystemTool tool) {
    std::string name = tool_name(tool);
    if (const char* dir = std::getenv("KOV_SIM_TOOLS_DIR"); dir && *dir)
        return std::string(dir).append("/").append(name);
    if (std::string dir = executable_dir(); !dir.empty()) {
        std::string beside = dir + "/" + name;
        if (is_executable_file(beside)) return beside;
    }
    std::string path = NIVRA_BIN_DIR;
    path.append("/").append(name);
    return path;
}

std::string system_path(std::string_view mac_path) {
    return ::sim::client::desktop_root() + std::string(mac_path);
}

}  // namespace computer::ffi
