// Reading a file of the configuration home that anything may stand in for: another process
// can leave a FIFO, a device, a directory or a link to one at its name.
//
// Only a regular file (a symbolic link is followed to its target) of at most a given size is
// read, and nothing blocks: a FIFO is opened without waiting for a writer and then refused.
// A stamp tells cheaply, from `stat` alone, whether the name now holds another file or the
// same file changed. Safe on any thread.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace config {

// Which file a name held and how it looked: its identity, its size and its modification
// time to the nanosecond.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::time_t modified_seconds = 0;
    long modified_nanoseconds = 0;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of what `path` names (its target, for a link); none when nothing is there or it
// cannot be looked at.
std::optional<FileStamp> stamp_of(const std::filesystem::path& path);

struct RegularFile {
    // The stamp of the file that was read or refused (of the open descriptor once there is
    // one); none when nothing was there to look at.
    std::optional<FileStamp> stamp;
    // Its whole content; none when it is no regular file, is longer than the limit, or a
    // read failed.
    std::optional<std::string> bytes;
};

// Reads `path` when it is a regular file of at most `limit` bytes.
RegularFile read_regular_file(const std::filesystem::path& path, std::size_t limit);

}  // namespace config
