#include "config/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace config {

common::Result<FileLock> FileLock::acquire(const std::filesystem::path& path) {
    // O_NONBLOCK only keeps a FIFO planted at the name from blocking the open; it does not
    // make the lock itself non-blocking.
    common::FileDescriptor fd(
        ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd.valid()) return common::fail(common::Error::with_errno("lock " + path.string(), errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return common::fail(common::Error::with_errno("lock " + path.string(), errno));
    if (!S_ISREG(info.st_mode)) return common::fail("lock " + path.string() + ": not a file");
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return common::fail(common::Error::with_errno("lock " + path.string(), errno));
    }
    return FileLock(std::move(fd));
}

}  // namespace config
