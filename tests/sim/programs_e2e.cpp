// nivra-sim-desktop and nivra-sim as a person runs them: the default scene served on a
// socket, its windows listed, a screenshot written, the person's clicks and typing acting on
// it, and bad input refused with the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/json.h"
#include "support/desktop_process.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/scenes.h"

namespace {

using common::Json;
using test_support::bin;
using test_support::default_scene;
using test_support::DesktopProcess;
using test_support::run_program;
using test_support::RunOptions;
using test_support::RunResult;

TEST(Programs, APersonListsWindowsTakesAScreenshotAndActs) {
    DesktopProcess desktop(default_scene());
    // It says where it serves once it does.
    EXPECT_EQ(desktop.announcement(), "KOV_SIM_SOCKET=" + desktop.socket());
    // The windows command prints one JSON value for each window; the fields are checked on windows
    // of all layers, the owners on layer 0 alone.
    std::vector<Json> windows = desktop.sim_lines({"windows"});
    std::vector<std::string> owners;
    for (const Json& w : windows) {
        for (const char* key : {"id", "pid", "owner", "title", "layer", "alpha", "bounds"})
            EXPECT_TRUE(w.contains(key)) << key << " in " << common::to_json(w);
        if (w["layer"] == 0) owners.push_back(w["owner"]);
    }
    // The order matters too: this is the order in which the command lists the layer 0 windows.
    EXPECT_EQ(owners, (std::vector<std::string>{"TextEdit", "Settings", "Browser"}));

    std::string shot = (desktop.scratch().path() / "screen.jpg").string();
    RunResult taken = desktop.sim({"screenshot", shot});
    ASSERT_EQ(taken.exit_code, 0) << taken.err;
    const std::string jpeg = test_support::read_file(shot);
    ASSERT_GT(jpeg.size(), 10000u);
    // FF D8 is the start-of-image marker that opens a JPEG file.
    EXPECT_EQ(jpeg.substr(0, 2), "\xff\xd8");

    // The person clicks Apply in Settings: the app comes to the front and the button acts.
    ASSERT_EQ(desktop.sim({"click", "1335", "694"}).exit_code, 0);
    std::vector<Json> log = desktop.sim_lines({"log"});
    // The two entries may stand anywhere in the log and in either order, so the loop gathers both
    // before anything is checked.
    bool applied = false, activated = false;
    for (const Json& e : log) {
        // The kind is tested first because reading an absent key of a const Json is undefined; &&
        // keeps "text" and "pid" from being read on entries of another kind.
        applied = applied || (e["kind"] == "behaviour" && e["text"] == "settings applied");
        activated = activated || (e["kind"] == "activate" && e["pid"] == 530);
    }
    EXPECT_TRUE(applied);
    EXPECT_TRUE(activated);
    // Typing goes to the front app's focused field (Settings' name field).
    ASSERT_EQ(desktop.sim({"type", "ine"}).exit_code, 0);
    // Two calls are needed: the first gets a reference to the focused element of pid 530, and the
    // second passes that reference back unchanged as "el" to read its value, which must now end in
    // the typed "ine".
    std::vector<Json> focused =
        desktop.sim_lines({"call", R"({"op":"ax.get","el":[530,0],"attr":"AXFocusedUIElement"})"});
    ASSERT_EQ(focused.size(), 1u);
    Json element = focused[0]["element"];
    std::vector<Json> value = desktop.sim_lines(
        {"call", R"({"op":"ax.get","attr":"AXValue","el":)" + common::to_json(element) + "}"});
    ASSERT_EQ(value.size(), 1u);
    EXPECT_EQ(value[0], "Alexine");

    // A normal stop exits with 0 and takes the socket file away with it.
    EXPECT_EQ(desktop.stop(), 0);
    EXPECT_FALSE(std::filesystem::exists(desktop.socket()));
}

TEST(Programs, BadInputIsRefusedWithTheReason) {
    std::string folder = ::testing::TempDir();
    std::string bad = folder + "/nivra-bad-scene.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the program reads it. The frame has two numbers where four are needed.
    std::ofstream(bad) << R"({"apps": [{"name": "A", "windows": [{"frame": [1, 2]}]}]})";
    RunResult refused = run_program({bin("nivra-sim-desktop"), "--scene", bad});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.err,
              "nivra-sim-desktop: " + bad +
                  ": apps[0].windows[0].frame: expected [x, y, width, height] numbers\n");
    // Exit code 2 stands for a command line that cannot be used, here one without a scene; the
    // unreadable scene above gave 1.
    EXPECT_EQ(run_program({bin("nivra-sim-desktop")}).exit_code, 2);

    RunOptions no_socket;
    no_socket.env["KOV_SIM_SOCKET"] = "";
    RunResult lost = run_program({bin("nivra-sim"), "windows"}, no_socket);
    EXPECT_EQ(lost.exit_code, 2);
    EXPECT_EQ(lost.err, "nivra-sim: no desktop: pass --socket PATH or set KOV_SIM_SOCKET\n");

    // The last cases need a running desktop, since whether a pid or bundle identifier exists is
    // answered from its scene.
    DesktopProcess desktop(default_scene());
    EXPECT_EQ(desktop.announcement(), "KOV_SIM_SOCKET=" + desktop.socket());
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        // Compared as a prefix, so the usage text and the longer messages may go on after it.
        std::string err_starts;
    };
    // An unknown verb or a coordinate that is no number gives 2 and the usage text; a request that
    // is understood but refused gives 1 and the reason.
    const Case cases[] = {
        {{"fly"}, 2, "usage: nivra-sim"},
        {{"click", "x", "1"}, 2, "usage: nivra-sim"},
        {{"quit", "99999"}, 1, "nivra-sim: no running application with pid 99999"},
        {{"front", "com.example.none"}, 1, "nivra-sim: no running application with bundle"},
        {{"permission", "camera", "on"}, 1, "nivra-sim: permission must be accessibility"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        RunResult r = desktop.sim(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_TRUE(r.err.starts_with(c.err_starts)) << r.err;
    }
}

}  // namespace
