#include "platform/portable/built_tools.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace platform::portable {

namespace {

// The installed tools' folder, relative to the folder of the installed programs.
constexpr std::string_view kPrivateFolder = "../lib/nivra-screen-helper";

bool is_executable_file(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::filesystem::path executable_dir() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path();
}

}  // namespace

std::string built_tool_path(std::string_view name) {
    if (const char* dir = std::getenv("KOV_SIM_TOOLS_DIR"); dir && *dir)
        return std::string(dir).append("/").append(name);
    const std::filesystem::path dir = executable_dir();
    // The private folder comes first: an installed helper's own folder is a system's bin/,
    // which may hold a program of the same name (Debian's `open`).
    std::filesystem::path installed = (dir / kPrivateFolder / name).lexically_normal();
    if (is_executable_file(installed)) return installed.string();
    return (dir / name).string();
}

}  // namespace platform::portable
