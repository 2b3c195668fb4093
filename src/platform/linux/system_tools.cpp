// The command-line tools the helper runs, on the Linux desktop: the capture and launch tools
// built with it (beside the running executable, else in the build's bin folder; the variable
// KOV_SIM_TOOLS_DIR names another folder). There is no Spotlight here, so the search tool is
// one that finds nothing (desktop entries are looked up in their folders directly), and no
// image converter: pictures are resized in-process.
#include "computer/ffi/system_tools.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace computer::ffi {

namespace {

std::string tool_name(SystemTool tool) {
    switch (tool) {
        case SystemTool::screencapture:
            return "nivra-x11-screencapture";
        case SystemTool::open:
            return "nivra-xdg-open";
        case SystemTool::sips:
        case SystemTool::mdfind:
            break;
    }
    return {};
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
    if (tool == SystemTool::mdfind) return "/bin/true";
    std::string name = tool_name(tool);
    // No converter: running it fails to start, which the capture reports.
    if (name.empty()) return "/nonexistent/sips";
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
    // The Mac's folders do not exist here; the path stands for itself.
    return std::string(mac_path);
}

}  // namespace computer::ffi
