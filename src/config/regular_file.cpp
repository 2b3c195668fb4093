#include "config/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/file_descriptor.h"

namespace config {

namespace {

FileStamp stamp_from(const struct stat& info) {
    return FileStamp{.device = info.st_dev,
                     .inode = info.st_ino,
                     .size = info.st_size,
                     .modified_seconds = info.st_mtim.tv_sec,
                     .modified_nanoseconds = info.st_mtim.tv_nsec};
}

// Reads to the end of `fd`, but never more than `limit` + 1 bytes: one byte more than the
// limit is enough to know that the file is too long, however long it has grown since its
// size was looked at.
std::optional<std::string> read_at_most(int fd, std::size_t expected, std::size_t limit) {
    std::string bytes(std::min(expected, limit) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > limit) return std::nullopt;
            bytes.resize(std::min(bytes.size() * 2, limit + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace

std::optional<FileStamp> stamp_of(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return stamp_from(info);
}

RegularFile read_regular_file(const std::filesystem::path& path, std::size_t limit) {
    RegularFile file;
    // A look before the open spares opening a device at all; the type is checked again on
    // the open descriptor, since the name may change in between.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        file.stamp = stamp_from(info);
        if (!S_ISREG(info.st_mode)) return file;
    }
    common::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0) return file;
    file.stamp = stamp_from(info);
    if (!S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<std::size_t>(info.st_size) > limit)
        return file;
    file.bytes = read_at_most(fd.get(), static_cast<std::size_t>(info.st_size), limit);
    return file;
}

}  // namespace config
