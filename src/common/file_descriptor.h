// Move-only owner of a POSIX file descriptor, pipes, and whole-buffer writes.
#pragma once

#include <string_view>
#include <utility>

#include "common/error.h"

namespace common {

class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) reset(std::exchange(other.fd_, -1));
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }

    bool valid() const { return fd_ >= 0; }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1);

  private:
    int fd_ = -1;
};

// Both ends of a pipe, close-on-exec: a child gets an end only as one of its streams.
struct Pipe {
    FileDescriptor read_end;
    FileDescriptor write_end;
};

// Errors: "cannot make a pipe: {system error}".
Result<Pipe> make_pipe();

// Writes every byte, repeating partial writes and retrying on EINTR. A write that makes no
// progress is an error. The error is the system error alone.
Status write_all(int fd, std::string_view bytes);

}  // namespace common
