/*
 * Finds the directories to use from the environment, with the user database as fallback, and
 * replaces files by writing a temporary sibling and renaming it over the target.
 */
#include "app/config.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/file_descriptor.h"
#include "common/utf8.h"

namespace app::config {

namespace fs = std::filesystem;

std::optional<std::string> user_home() {
    if (const char* env = std::getenv("HOME"); env != nullptr && *env != '\0') return env;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit; 16384 bytes serve then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user with no entry also gives 0, but leaves `found` null. The strings point into `buffer`,
    // hence the copy on return.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir) {
        return std::string(found->pw_dir);
    }
    return std::nullopt;
}

fs::path home() {
    // A value that is not UTF-8 is passed over, and the user's home decides.
    if (const char* value = std::getenv("KOV_HOME");
        value != nullptr && common::is_valid_utf8(value)) {
        return fs::path(value);
    }
    if (auto dir = user_home()) return fs::path(*dir) / ".kov";
    return fs::path("./.kov");
}

fs::path temporary_sibling(const fs::path& target, long pid) {
    fs::path temp = target;
    // With pid 42, "state.json" becomes "state.tmp42" in the same directory, which keeps the
    // rename within one directory.
    temp.replace_extension("tmp" + std::to_string(pid));
    return temp;
}

common::Status write_private(const fs::path& target, std::string_view bytes) {
    const fs::path temp = temporary_sibling(target, static_cast<long>(getpid()));
    // O_TRUNC empties a leftover of the same name; mode 0600 applies only when the file is
    // created.
    common::FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!fd.valid()) return common::fail(common::Error::with_errno("write " + temp.string(), errno));

    if (auto written = common::write_all(fd.get(), bytes); !written) return written;
    // Durability is best effort: the rename below is what keeps readers consistent.
    (void)::fsync(fd.get());
    fd.reset();

    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        return common::fail(common::Error::with_errno("write " + target.string(), errno));
    }
    return {};
}

}  // namespace app::config
