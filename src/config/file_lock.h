// An exclusive lock shared by every process on one configuration home, held on a lock file
// of its own (a file that is replaced by rename cannot carry a lock across the rename).
//
// The lock file is created owner-only (mode 0600) and never followed through a symbolic
// link, and nothing is ever written to it. Acquiring waits for the lock while another process
// holds it, at most `kLockWait`: holders keep it only across short file work, and a holder
// that never lets go must not hang the Stop button. The lock is released when the object goes.
#pragma once

#include <chrono>
#include <filesystem>
#include <utility>

#include "common/error.h"
#include "common/file_descriptor.h"

namespace config {

// How long acquiring waits for another holder before it gives up.
inline constexpr std::chrono::seconds kLockWait{2};

class FileLock {
  public:
    // Waits for the exclusive lock on `path`, creating the file when it is missing. Fails
    // when it cannot be opened as a regular file or locked, or another process keeps holding
    // it for `kLockWait`.
    static common::Result<FileLock> acquire(const std::filesystem::path& path);

  private:
    explicit FileLock(common::FileDescriptor fd) : fd_(std::move(fd)) {}

    common::FileDescriptor fd_;
};

}  // namespace config
