#include "config/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <thread>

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
    // The lock is asked for again every few milliseconds rather than waited for: a holder that
    // never lets go (a stuck process, a planted holder) costs a bounded wait, never a hang.
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK)
            return common::fail(common::Error::with_errno("lock " + path.string(), errno));
        if (std::chrono::steady_clock::now() >= deadline)
            return common::fail("lock " + path.string() + ": another process holds it");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return FileLock(std::move(fd));
}

}  // namespace config
