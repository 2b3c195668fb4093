// The helper without a desktop: operations that can fail say that the simulated desktop is
// not available and why (a refused scene, an unusable temporary folder, a desktop that has
// gone), `permissions` answers as ever, and the helper still ends as usual at the end of its
// input. nivra-sim-desktop refuses scene files it must not read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/desktop_process.h"
#include "support/helper_process.h"
#include "support/run_program.h"
#include "support/scenes.h"
#include "support/scratch.h"

namespace {

using common::Json;
using test_support::bin;
using test_support::error_of;
using test_support::result_of;
namespace fs = std::filesystem;

const std::string kUnavailable = "the simulated desktop is not available: ";

// The order matters: `expect_unavailable` takes the first three as the ones that fail and the
// fourth as `permissions`, and the test of a desktop that has gone uses the first alone as its
// probe.
std::vector<Json> requests() {
    return {{{"id", 1}, {"op", "list_apps"}},
            {{"id", 2},
             {"op", "tool"},
             {"tool", "computer_get_state"},
             {"session", "s"},
             {"args", {{"app", "TextEdit"}}}},
            {{"id", 3}, {"op", "resolve"}, {"args", {{"app", "TextEdit"}}}},
            {{"id", 4}, {"op", "permissions"}}};
}

// Every operation but `permissions` answers `reason`; `permissions` finds nothing granted.
void expect_unavailable(const std::vector<Json>& responses, const std::string& reason) {
    // Guards the indexing below. A fatal failure only leaves this function, so the calling test
    // goes on to its next case.
    ASSERT_EQ(responses.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(error_of(responses[i]), kUnavailable + reason);
    EXPECT_EQ(result_of(responses[3]),
              Json({{"accessibility", "denied"}, {"screen_recording", "denied"}}));
}

class DesktopUnavailable : public ::testing::Test {
  protected:
    test_support::Scratch scratch;
    // The embedded desktop, as a new user's helper starts it.
    test_support::Environment env = scratch.environment("");

    // A missing temporary folder is a reason of its own, so it is made here to keep that reason
    // out of the scene cases.
    void SetUp() override { fs::create_directories(scratch.helper_tmp()); }
};

TEST_F(DesktopUnavailable, ARefusedSceneIsTheReason) {
    std::string bad = (scratch.path() / "bad.json").string();
    std::ofstream(bad) << R"({"apps": [], "colour": 1})";
    // Refused once its apps' files are being written.
    std::string late = (scratch.path() / "late.json").string();
    // The first app is valid and only the second has a bad frame, so the reason must carry the
    // path `apps[1].windows[0].frame`, counted from zero.
    std::ofstream(late) << R"({"apps": [
        {"name": "A", "bundle_id": "a.a", "windows": [{"frame": [0, 0, 10, 10]}]},
        {"name": "B", "bundle_id": "b.b", "windows": [{"frame": "wide"}]}]})";
    const std::pair<std::string, std::string> cases[] = {
        {bad, bad + ": colour: unknown key"},
        {"/dev/zero", "/dev/zero: not a regular file"},
        {late, late + ": apps[1].windows[0].frame: expected [x, y, width, height] numbers"},
    };
    for (const auto& [scene, reason] : cases) {
        SCOPED_TRACE(scene);
        // Only the scene changes from round to round; each round starts a new helper, which reads
        // the environment afresh.
        env["KOV_SIM_SCENE"] = scene;
        expect_unavailable(test_support::run_helper(env, requests()), reason);
    }
}

TEST_F(DesktopUnavailable, AnUnusableTemporaryFolderIsTheReason) {
    std::string file = (scratch.path() / "a-file").string();
    std::ofstream(file) << "x";
    std::string missing = (scratch.path() / "missing").string();
    const std::pair<std::string, std::string> cases[] = {
        {missing, "the temporary folder " + missing + ": No such file or directory (os error 2)"},
        {file, "the temporary folder " + file + ": Not a directory (os error 20)"},
    };
    for (const auto& [tmpdir, reason] : cases) {
        SCOPED_TRACE(tmpdir);
        // The folder is checked as a path: one that does not exist gives ENOENT (2), and a plain
        // file in its place gives ENOTDIR (20).
        env["TMPDIR"] = tmpdir;
        expect_unavailable(test_support::run_helper(env, requests()), reason);
    }
}

TEST_F(DesktopUnavailable, ADesktopThatHasGoneIsTheReason) {
    // This desktop is a process of its own with its own scratch folder, so the helper gets that
    // desktop's environment and not the fixture's `env`.
    test_support::DesktopProcess desktop(test_support::default_scene());
    ASSERT_TRUE(desktop.ready()) << desktop.err();
    fs::create_directories(desktop.scratch().helper_tmp());
    test_support::HelperProcess helper(desktop.environment());
    // Proves that the helper reached the desktop before the stop; otherwise the failures below
    // could come from a connection that never worked.
    EXPECT_TRUE(result_of(helper.request(requests()[0])).contains("apps"));
    desktop.stop();
    std::vector<Json> responses;
    // The same helper is asked again, so an earlier success must not hide that the desktop has
    // gone.
    for (const Json& request : requests()) responses.push_back(helper.request(request));
    expect_unavailable(responses, "no desktop serves " + desktop.socket());
    // Losing the desktop does not end the helper. It ends only now, at the end of its input, and
    // with status 0.
    helper.program().close_input();
    auto status = helper.program().wait(std::chrono::seconds(10));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
}

TEST_F(DesktopUnavailable, NoDesktopIsStartedFromAFileThatIsNotARegularFile) {
    std::string fifo = (scratch.path() / "scene.fifo").string();
    // Opening a FIFO to read blocks until a writer comes, and none does here, while `/dev/zero`
    // has no end. A program that read either one would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& scene : {std::string("/dev/zero"), fifo}) {
        SCOPED_TRACE(scene);
        test_support::RunOptions options;
        // Turns such a hang into a failure, seen below as `timed_out`.
        options.timeout = std::chrono::seconds(20);
        auto ran = test_support::run_program(
            {bin("nivra-sim-desktop"), "--scene", scene, "--root", scratch.root()}, options);
        EXPECT_FALSE(ran.timed_out);
        EXPECT_EQ(ran.exit_code, 1);
        EXPECT_EQ(ran.err, "nivra-sim-desktop: " + scene + ": not a regular file\n");
    }
}

}  // namespace
