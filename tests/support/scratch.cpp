#include "support/scratch.h"

namespace test_support {

namespace fs = std::filesystem;

Scratch::Scratch() {
    fs::create_directories(root());
    fs::create_directories(home());
    fs::create_directories(path() / "tmp");
}

std::vector<std::string> Scratch::left_capture_dirs() const {
    std::vector<std::string> names;
    if (!fs::exists(helper_tmp())) return names;
    for (const auto& entry : fs::directory_iterator(helper_tmp()))
        names.push_back(entry.path().filename().string());
    return names;
}

Environment Scratch::environment(const std::string& socket) const {
    return {{"KOV_SIM_SOCKET", socket},
            {"HOME", home()},
            {"KOV_HOME", (fs::path(home()) / ".kov").string()},
            {"TMPDIR", helper_tmp().string()}};
}

}  // namespace test_support
