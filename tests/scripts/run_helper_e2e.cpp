// scripts/run-helper as a person starts it first: whatever it installs or builds goes to
// standard error, and its standard output carries the helper's answers alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void write_script(const fs::path& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
}

// Stand-ins that make every package look missing and answer the install as apt-get does, on
// standard output, without touching the machine.
void fake_package_tools(const fs::path& dir) {
    write_script(dir / "dpkg-query", "exit 1");
    write_script(dir / "apt-get", "echo \"Reading package lists... (apt-get $*)\"");
    write_script(dir / "sudo", "exec \"$@\"");
}

TEST(RunHelperScript, StandardOutputIsTheWireAlone) {
    // The folder this test was built in is up to date, so the script's build step finds nothing
    // to do; it still runs.
    const std::string build_dir = fs::path(NIVRA_BIN_DIR).parent_path().string();
    const std::string script = std::string(NIVRA_SOURCE_DIR) + "/scripts/run-helper";
    for (bool installs : {false, true}) {
        SCOPED_TRACE(installs ? "with packages to install" : "with nothing to install");
        test_support::TempDir tools("nivra-fake-apt");
        test_support::RunOptions options;
        options.input = "{\"id\":1,\"op\":\"list_apps\"}\n{\"id\":\"x\",\"op\":\"nope\"}\nhello\n";
        options.timeout = std::chrono::seconds(120);
        if (installs) {
            fake_package_tools(tools.path());
            options.env["PATH"] = tools.path().string() + ":" + std::getenv("PATH");
        }
        auto result = test_support::run_program({script, build_dir}, options);
        ASSERT_EQ(result.exit_code, 0) << result.err;
        auto lines = lines_of(result.out);
        ASSERT_EQ(lines.size(), 3u) << result.out;
        EXPECT_TRUE(lines[0].starts_with("{\"id\":1,\"ok\":true,\"result\":")) << lines[0];
        EXPECT_EQ(lines[1], "{\"error\":\"unknown op `nope`\",\"id\":\"x\",\"ok\":false}");
        EXPECT_EQ(lines[2],
                  "{\"error\":\"bad request: expected value at line 1 column 1\",\"id\":null,"
                  "\"ok\":false}");
        EXPECT_NE(result.err.find("nivra-screen-helper is reading requests"), std::string::npos)
            << result.err;
        if (installs) {
            EXPECT_NE(result.err.find("apt-get install"), std::string::npos) << result.err;
        }
    }
}

}  // namespace
