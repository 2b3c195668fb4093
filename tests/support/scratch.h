// The folders a desktop and the helper against it keep their files in, for one test: the
// desktop's root (its bundles), the helper's home and its temporary folder. Removed with
// everything in them when the object goes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/program.h"
#include "support/temp_dir.h"

namespace test_support {

class Scratch {
  public:
    Scratch();

    const std::filesystem::path& path() const { return dir_.path(); }
    std::string root() const { return (path() / "root").string(); }
    std::string home() const { return (path() / "home").string(); }
    // The helper's temporary folder; made only by a capture that needs it.
    std::filesystem::path helper_tmp() const { return path() / "tmp" / "helper"; }
    // The capture folders ("kov-cu-...") left in the helper's temporary folder.
    std::vector<std::string> left_capture_dirs() const;

    // The environment of a helper or a stand-in tool with these folders, against the
    // desktop at `socket` (none: the helper brings up its own).
    Environment environment(const std::string& socket) const;

  private:
    TempDir dir_{"nivra-scratch"};
};

}  // namespace test_support
