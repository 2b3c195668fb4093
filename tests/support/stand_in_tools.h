// Stand-in tools of a test's own: shell scripts in place of a system tool, in a folder the
// code under test is pointed at, with the files they hand out beside them. The folder goes
// with the object.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "support/pictures.h"
#include "support/temp_dir.h"

namespace test_support {

// A stand-in tool at `path`: an executable shell script that sets $OUT to its last argument
// and then runs `body`.
void write_tool_script(const std::filesystem::path& path, std::string_view body);

class StandInTools {
  public:
    StandInTools();

    // The folder of the tools.
    std::string dir() const { return (folder_.path() / "tools").string(); }
    // A file beside the tools, for them to hand out.
    std::string file(const std::string& name) const { return (folder_.path() / name).string(); }
    void write(const std::string& name, const Bytes& bytes) const;
    // A `screencapture` that copies the file `picture` to its last argument.
    void screencapture_copies(const std::string& picture) const;

  private:
    TempDir folder_{"stand-in-tools"};
};

}  // namespace test_support
