// Nothing of the helper's stays in the temporary folder, however it ends short of SIGKILL: a
// stop signal in the middle of captures, the end of its input, a stop signal to a helper
// with its embedded desktop. It still ends as the signal ends it. Folders that helpers
// killed outright left behind go when the next one starts; other folders stay.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "support/desktop_process.h"
#include "support/helper_process.h"
#include "support/program.h"
#include "support/run_program.h"
#include "support/scenes.h"
#include "support/scratch.h"

namespace {

using common::Json;
using test_support::bin;
namespace fs = std::filesystem;

std::vector<std::string> entries_of(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

std::string capture_request(int id) {
    return common::to_json(Json{{"id", id},
                                {"op", "tool"},
                                {"tool", "computer_get_state"},
                                {"session", "s"},
                                {"args", {{"app", "TextEdit"}}}});
}

// Ends the helper with `signal`; its exit status.
test_support::ExitStatus end_with(test_support::Program& helper, int signal) {
    ::kill(helper.pid(), signal);
    auto status = helper.wait(std::chrono::seconds(10));
    if (!status) return helper.kill();
    return *status;
}

TEST(StopSignals, ASignalDuringCapturesLeavesNoCaptureFolder) {
    test_support::DesktopProcess desktop(test_support::default_scene());
    ASSERT_TRUE(desktop.ready()) << desktop.err();
    const fs::path tmp = desktop.scratch().helper_tmp();
    fs::create_directories(tmp);
    std::mt19937 random(14);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const int signal = round % 2 ? SIGINT : SIGTERM;
        test_support::Program helper({bin("nivra-screen-helper"), "__computer"},
                                     desktop.environment());
        // Captures one after another; the signal comes at some moment among them.
        for (int i = 0; i < 20; ++i) helper.write_line(capture_request(i));
        ASSERT_TRUE(helper.read_line());
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        test_support::ExitStatus status = end_with(helper, signal);
        EXPECT_EQ(status.signal, signal);
        EXPECT_EQ(entries_of(tmp), std::vector<std::string>{});
    }
}

TEST(StopSignals, TheEmbeddedDesktopsFolderGoesAtEveryEnd) {
    test_support::Scratch scratch;
    const fs::path tmp = scratch.helper_tmp();
    fs::create_directories(tmp);
    for (int signal : {0, SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        test_support::Program helper({bin("nivra-screen-helper"), "__computer"},
                                     scratch.environment(""));
        helper.write_line(capture_request(1));
        auto answer = helper.read_line();
        ASSERT_TRUE(answer);
        EXPECT_NE(answer->find("\"ok\":true"), std::string::npos) << *answer;
        EXPECT_FALSE(entries_of(tmp).empty());
        if (signal == 0) {
            helper.close_input();
            auto status = helper.wait(std::chrono::seconds(10));
            ASSERT_TRUE(status);
            EXPECT_EQ(status->code, 0);
        } else {
            EXPECT_EQ(end_with(helper, signal).signal, signal);
        }
        EXPECT_EQ(entries_of(tmp), std::vector<std::string>{});
    }
}

// The id of a process that has ended.
pid_t ended_process() {
    test_support::Program child({"/bin/true"});
    pid_t pid = child.pid();
    child.wait(std::chrono::seconds(10));
    return pid;
}

TEST(StopSignals, LeftoversOfKilledHelpersGoAtTheNextStart) {
    test_support::Scratch scratch;
    const fs::path tmp = scratch.helper_tmp();
    const pid_t ended = ended_process();
    auto capture_folder = [&](const std::string& hex, std::optional<pid_t> owner) {
        fs::path folder = tmp / ("kov-cu-" + hex);
        fs::create_directories(folder);
        std::ofstream(folder / "w.jpg") << "x";
        if (owner) std::ofstream(folder / (".nivra-owner-" + std::to_string(*owner)));
        return folder;
    };
    const fs::path dead = capture_folder(std::string(32, 'a'), ended);
    const fs::path alive = capture_folder(std::string(32, 'b'), ::getpid());
    const fs::path unmarked = capture_folder(std::string(32, 'c'), std::nullopt);
    const fs::path dead_desktop = tmp / ("nivra-sim-" + std::to_string(ended) + "-AbCdEf");
    fs::create_directories(dead_desktop / "root");
    const fs::path other = tmp / "kov-cu-not-ours";
    fs::create_directories(other);

    test_support::Program helper({bin("nivra-screen-helper"), "__computer"},
                                 scratch.environment(""));
    helper.write_line(R"({"id":1,"op":"list_apps"})");
    ASSERT_TRUE(helper.read_line());
    // The capture folders are swept beside the start; give it a moment.
    for (int i = 0; i < 100 && fs::exists(dead); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_FALSE(fs::exists(dead_desktop));
    EXPECT_TRUE(fs::exists(alive / "w.jpg"));
    EXPECT_TRUE(fs::exists(unmarked / "w.jpg"));
    EXPECT_TRUE(fs::exists(other));
    helper.finish();
}

}  // namespace
