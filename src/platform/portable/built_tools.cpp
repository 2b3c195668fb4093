#include "platform/portable/built_tools.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace platform::portable {

namespace {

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

std::string built_tool_path(std::string_view name) {
    if (const char* dir = std::getenv("KOV_SIM_TOOLS_DIR"); dir && *dir)
        return std::string(dir).append("/").append(name);
    if (std::string dir = executable_dir(); !dir.empty()) {
        std::string beside = dir + "/" + std::string(name);
        if (is_executable_file(beside)) return beside;
    }
    std::string path = NIVRA_BIN_DIR;
    path.append("/").append(name);
    return path;
}

}  // namespace platform::portable
