#include "common/version.h"

#include <cstdio>

namespace common {

std::string version_line(std::string_view program, const BuildInfo& info) {
    std::string line =
        std::string(program) + " " + std::string(info.version) + " (" + std::string(info.platform);
    if (!info.revision.empty()) line += ", git " + std::string(info.revision);
    return line + ")";
}

std::optional<int> answer_version_or_help(int argc, char** argv, std::string_view program,
                                          std::string_view usage) {
    if (argc != 2) return std::nullopt;
    const std::string_view argument = argv[1];
    if (argument == "--version") {
        std::printf("%s\n", version_line(program).c_str());
    } else if (argument == "--help") {
        std::fwrite(usage.data(), 1, usage.size(), stdout);
    } else {
        return std::nullopt;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace common
