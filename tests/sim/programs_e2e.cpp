// nivra-sim-desktop and nivra-sim as a person runs them: the default scene served on a
// socket, its windows listed, a screenshot written, the person's clicks and typing acting on
// it, and bad input refused with the reason.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/json.h"
#include "support/run_program.h"

namespace {

using common::Json;
using test_support::bin;
using test_support::run_program;
using test_support::RunOptions;
using test_support::RunResult;

// nivra-sim-desktop running in the background until the test ends.
class DesktopProcess {
  public:
    explicit DesktopProcess(const std::string& scene) {
        std::string pattern = ::testing::TempDir() + "nivra-e2e-XXXXXX";
        EXPECT_TRUE(::mkdtemp(pattern.data()));
        folder_ = pattern;
        socket_ = folder_ + "/desk.sock";
        int out[2];
        EXPECT_EQ(::pipe(out), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            std::string program = bin("nivra-sim-desktop");
            ::execl(program.c_str(), program.c_str(), "--scene", scene.c_str(), "--socket",
                    socket_.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        // It says where it serves once it does.
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        EXPECT_EQ(line, "KOV_SIM_SOCKET=" + socket_);
    }
    ~DesktopProcess() { stop(); }

    int stop() {
        if (pid_ <= 0) return status_;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::filesystem::remove_all(folder_);
        return status_;
    }

    RunResult sim(std::vector<std::string> args) {
        args.insert(args.begin(), bin("nivra-sim"));
        RunOptions options;
        options.env["KOV_SIM_SOCKET"] = socket_;
        options.timeout = std::chrono::milliseconds(30000);
        return run_program(args, options);
    }

    std::vector<Json> lines(std::vector<std::string> args) {
        RunResult r = sim(std::move(args));
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::vector<Json> out;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);) {
            auto parsed = common::parse_json(line);
            EXPECT_TRUE(parsed) << line;
            if (parsed) out.push_back(*parsed);
        }
        return out;
    }

    const std::string& folder() const { return folder_; }

  private:
    std::string folder_, socket_;
    pid_t pid_ = 0;
    int status_ = -1;
};

std::string default_scene() {
    std::string path = NIVRA_SOURCE_DIR;
    return path.append("/sim/scenes/default.json");
}

TEST(Programs, APersonListsWindowsTakesAScreenshotAndActs) {
    DesktopProcess desktop(default_scene());
    std::vector<Json> windows = desktop.lines({"windows"});
    std::vector<std::string> owners;
    for (const Json& w : windows) {
        for (const char* key : {"id", "pid", "owner", "title", "layer", "alpha", "bounds"})
            EXPECT_TRUE(w.contains(key)) << key << " in " << common::to_json(w);
        if (w["layer"] == 0) owners.push_back(w["owner"]);
    }
    EXPECT_EQ(owners, (std::vector<std::string>{"TextEdit", "Settings", "Browser"}));

    std::string shot = desktop.folder() + "/screen.jpg";
    RunResult taken = desktop.sim({"screenshot", shot});
    ASSERT_EQ(taken.exit_code, 0) << taken.err;
    std::ifstream in(shot, std::ios::binary);
    std::string jpeg((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(jpeg.size(), 10000u);
    EXPECT_EQ(jpeg.substr(0, 2), "\xff\xd8");

    // The person clicks Apply in Settings: the app comes to the front and the button acts.
    ASSERT_EQ(desktop.sim({"click", "1335", "694"}).exit_code, 0);
    std::vector<Json> log = desktop.lines({"log"});
    bool applied = false, activated = false;
    for (const Json& e : log) {
        applied = applied || (e["kind"] == "behaviour" && e["text"] == "settings applied");
        activated = activated || (e["kind"] == "activate" && e["pid"] == 530);
    }
    EXPECT_TRUE(applied);
    EXPECT_TRUE(activated);
    // Typing goes to the front app's focused field (Settings' name field).
    ASSERT_EQ(desktop.sim({"type", "ine"}).exit_code, 0);
    std::vector<Json> focused =
        desktop.lines({"call", R"({"op":"ax.get","el":[530,0],"attr":"AXFocusedUIElement"})"});
    ASSERT_EQ(focused.size(), 1u);
    Json element = focused[0]["element"];
    std::vector<Json> value = desktop.lines(
        {"call", R"({"op":"ax.get","attr":"AXValue","el":)" + common::to_json(element) + "}"});
    ASSERT_EQ(value.size(), 1u);
    EXPECT_EQ(value[0], "Alexine");

    EXPECT_EQ(desktop.stop(), 0);
    EXPECT_FALSE(std::filesystem::exists(desktop.folder() + "/desk.sock"));
}

TEST(Programs, BadInputIsRefusedWithTheReason) {
    std::string folder = ::testing::TempDir();
    std::string bad = folder + "/nivra-bad-scene.json";
    std::ofstream(bad) << R"({"apps": [{"name": "A", "windows": [{"frame": [1, 2]}]}]})";
    RunResult refused = run_program({bin("nivra-sim-desktop"), "--scene", bad});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.err,
              "nivra-sim-desktop: " + bad +
                  ": apps[0].windows[0].frame: expected [x, y, width, height] numbers\n");
    EXPECT_EQ(run_program({bin("nivra-sim-desktop")}).exit_code, 2);

    RunOptions no_socket;
    no_socket.env["KOV_SIM_SOCKET"] = "";
    RunResult lost = run_program({bin("nivra-sim"), "windows"}, no_socket);
    EXPECT_EQ(lost.exit_code, 2);
    EXPECT_EQ(lost.err, "nivra-sim: no desktop: pass --socket PATH or set KOV_SIM_SOCKET\n");

    DesktopProcess desktop(default_scene());
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string err_starts;
    };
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
