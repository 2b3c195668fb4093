// Without KOV_SIM_SOCKET the platform starts a desktop of its own, with the default scene, on
// a private socket that its child processes find through their environment.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "computer/ffi/accessibility.h"
#include "computer/ffi/appkit.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using namespace computer::ffi;

TEST(EmbeddedDesktop, StartsWithTheDefaultSceneAndChildProcessesReachIt) {
    const test_support::TempDir folder("nivra-embedded");
    const std::string tmp = folder.path().string();
    // A folder left by an embedded desktop whose process has ended is cleared away.
    std::string stale = tmp + "/nivra-sim-999999999-AbCdEf";
    std::filesystem::create_directories(stale + "/root");
    ::setenv("TMPDIR", tmp.c_str(), 1);
    ::unsetenv("KOV_SIM_SOCKET");
    ::unsetenv("KOV_SIM_SCENE");

    make_accessory_application();  // brings the platform up
    const char* socket = std::getenv("KOV_SIM_SOCKET");
    ASSERT_NE(socket, nullptr);
    std::string path = socket;
    EXPECT_TRUE(path.starts_with(tmp + "/nivra-sim-" + std::to_string(::getpid()) + "-")) << path;
    struct stat st {};
    ASSERT_EQ(::stat(std::filesystem::path(path).parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(std::filesystem::exists(stale));

    EXPECT_TRUE(ax_is_trusted(false));
    Cf system = ax_system_wide_element();
    AxResult<Cf> front = ax_copy_attribute(system.get(), "AXFocusedApplication");
    ASSERT_TRUE(front);
    EXPECT_EQ(copy_string_attr(front->get(), "AXTitle"), "TextEdit");

    // A child process inherits the socket and sees the same desktop.
    test_support::RunResult listed =
        test_support::run_program({test_support::bin("nivra-sim"), "windows"});
    EXPECT_EQ(listed.exit_code, 0) << listed.err;
    EXPECT_NE(listed.out.find("\"owner\":\"TextEdit\""), std::string::npos) << listed.out;
}

}  // namespace
