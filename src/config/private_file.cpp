#include "config/private_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "common/file_descriptor.h"

namespace config {

namespace fs = std::filesystem;

fs::path temporary_sibling(const fs::path& target, long pid) {
    fs::path temp = target;
    temp.replace_extension("tmp" + std::to_string(pid));
    return temp;
}

namespace {

// Only ever a new file: never a symbolic link followed, never a hard link to another name
// truncated.
constexpr int kCreateNew = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// A new owner-only file at `temp`. The name is predictable, so whatever stands there (a
// leftover of an earlier failed write, or a link planted by another process) is removed
// first: the name itself, never what it points to.
common::Result<common::FileDescriptor> create_temporary(const fs::path& temp) {
    common::FileDescriptor fd(::open(temp.c_str(), kCreateNew, 0600));
    if (!fd.valid() && (errno == EEXIST || errno == ELOOP)) {
        if (::unlink(temp.c_str()) != 0)
            return common::fail(common::Error::with_errno("write " + temp.string(), errno));
        fd.reset(::open(temp.c_str(), kCreateNew, 0600));
    }
    if (!fd.valid())
        return common::fail(common::Error::with_errno("write " + temp.string(), errno));
    return fd;
}

}  // namespace

common::Status write_private(const fs::path& target, std::string_view bytes) {
    const fs::path temp = temporary_sibling(target, static_cast<long>(getpid()));
    common::FileDescriptor fd = TRY(create_temporary(temp));

    if (auto written = common::write_all(fd.get(), bytes); !written) return written;
    // Durability is best effort: the rename below is what keeps readers consistent.
    (void)::fsync(fd.get());
    fd.reset();

    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        return common::fail(common::Error::with_errno("write " + target.string(), errno));
    }
    return {};
}

}  // namespace config
