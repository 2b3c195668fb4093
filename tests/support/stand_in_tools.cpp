#include "support/stand_in_tools.h"

#include "support/files.h"

namespace test_support {

void write_tool_script(const std::filesystem::path& path, std::string_view body) {
    std::string script = "#!/bin/sh\nfor a in \"$@\"; do OUT=\"$a\"; done\n";
    script.append(body).append("\n");
    write_file(path, script);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

StandInTools::StandInTools() {
    std::filesystem::create_directories(dir());
}

void StandInTools::write(const std::string& name, const Bytes& bytes) const {
    write_file(file(name), bytes);
}

void StandInTools::screencapture_copies(const std::string& picture) const {
    write_tool_script(dir() + "/screencapture", "cp '" + file(picture) + "' \"$OUT\"");
}

}  // namespace test_support
