/*
 * Finds the configuration folder from the environment, then the user database, then a path
 * relative to the working directory. `home` asks `user_home` only when KOV_HOME is unset or not
 * valid UTF-8.
 */
#include "config/home.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "common/utf8.h"

namespace config {

namespace fs = std::filesystem;

std::optional<std::string> user_home() {
    if (const char* env = std::getenv("HOME"); env != nullptr && *env != '\0') return env;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // `sysconf` gives -1 when it has no fixed limit, and 16384 bytes stand in then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir) {
        return std::string(found->pw_dir);
    }
    return std::nullopt;
}

fs::path home() {
    if (const char* value = std::getenv("KOV_HOME");
        value != nullptr && common::is_valid_utf8(value)) {
        return fs::path(value);
    }
    if (auto dir = user_home()) return fs::path(*dir) / ".kov";
    return fs::path("./.kov");
}

}  // namespace config
