/*
 * Closes owned descriptors, makes pipes and writes whole buffers.
 */
#include "common/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace common {

// `fd` must not be the number already held, which would be closed and then kept.
void FileDescriptor::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

Result<Pipe> make_pipe() {
    int fds[2];
    // pipe2 sets close-on-exec as it creates the ends, leaving no moment when another thread's
    // child could inherit them.
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail(Error::with_errno("cannot make a pipe", errno));
    return Pipe{FileDescriptor(fds[0]), FileDescriptor(fds[1])};
}

Status write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(Error::from_errno(errno));
        }
        if (n == 0) return fail(Error("failed to write whole buffer"));
        // After 4 of 10 bytes are written, the next round offers the other 6.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

}  // namespace common
