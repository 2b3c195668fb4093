// Paths of the simulated Mac's file system ("/Applications/TextEdit.app") as a scene gives
// them, checked to stay inside the desktop's root once written there.
//
// A scene is input from outside: its names and paths must not lead out of the root however
// they are spelled. `path_leaving_root` and `file_name_fault` say what is wrong with one, so
// that the scene is refused before anything is written; `write_file_under` then writes
// without following a symbolic link anywhere below the root.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/file_descriptor.h"

namespace sim {

// Why the absolute path `mac_path` cannot stand for a place inside the root: it is not
// absolute, holds a NUL character or a ".." component. Nothing when it is fine.
std::optional<std::string> path_leaving_root(std::string_view mac_path);

// Why `name` cannot be one file name in a folder: empty, ".", "..", or holding "/" or NUL.
std::optional<std::string> file_name_fault(std::string_view name);

// Writes `bytes` to `mac_path` under `root` (a real folder), making the folders on the way.
// A file already there is replaced through a temporary sibling renamed into place, so a
// reader never sees half a file. No symbolic link below `root` is followed: meeting one is
// an error that names it.
common::Status write_file_under(const std::string& root, std::string_view mac_path,
                                std::string_view bytes, bool executable);

// Writes many files under one root as `write_file_under` does, keeping the folders it has
// entered open: the files of a tree of bundles share most of their folders, and each is made
// and checked once.
class RootWriter {
  public:
    explicit RootWriter(std::string root) : root_(std::move(root)) {}

    const std::string& root() const { return root_; }

    common::Status write(std::string_view mac_path, std::string_view bytes, bool executable);

  private:
    // The folder of the first `count` of `parts`, made when missing and kept open.
    common::Result<int> entered(const std::vector<std::string_view>& parts, std::size_t count);

    std::string root_;
    std::map<std::string, common::FileDescriptor, std::less<>> folders_;
};

}  // namespace sim
