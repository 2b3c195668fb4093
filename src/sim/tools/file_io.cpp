#include "sim/tools/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "common/file_descriptor.h"

namespace sim::tools {

namespace {

// Removes the temporary file unless it was renamed into place.
class TemporaryFile {
  public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    const std::string& path() const { return path_; }
    void keep() { path_.clear(); }

  private:
    std::string path_;
};

}  // namespace

common::Result<std::vector<std::uint8_t>> read_whole_file(const std::string& path) {
    common::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return common::fail(common::Error::from_errno(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return common::fail(common::Error::from_errno(errno));
    if (!S_ISREG(info.st_mode)) return common::fail(common::Error::from_errno(EISDIR));
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return common::fail(common::Error::from_errno(errno));
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

common::Status write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::size_t slash = path.rfind('/');
    const std::string dir =
        slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = dir + "/." + name + ".XXXXXX";
    common::FileDescriptor fd(::mkstemp(pattern.data()));
    if (!fd.valid()) return common::fail(common::Error::from_errno(errno));
    TemporaryFile temporary(pattern);
    // mkstemp makes the file private; the picture gets the usual permissions less umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd.get(), 0666 & ~mask) != 0)
        return common::fail(common::Error::from_errno(errno));
    TRY(common::write_all(
        fd.get(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    if (::close(fd.release()) != 0) return common::fail(common::Error::from_errno(errno));
    if (::rename(temporary.path().c_str(), path.c_str()) != 0) {
        return common::fail(common::Error::from_errno(errno));
    }
    temporary.keep();
    return {};
}

}  // namespace sim::tools
