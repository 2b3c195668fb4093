// Discovery against a desktop in this process, where one of the scene's applications is this
// very process: what only an in-process desktop can show.
#include <gtest/gtest.h>
#include <unistd.h>

#include "computer/mac/apps.h"
#include "computer/mac/apps_windows.h"
#include "sim/model.h"
#include "support/served_desktop.h"

namespace computer::mac {
namespace {

constexpr pid_t kScenePidOfThisProcess = 2;

// Gives the scene's process `from` the id `to`, with its windows and elements.
void renumber(sim::Model& model, pid_t from, pid_t to) {
    auto node = model.apps.extract(from);
    ASSERT_FALSE(node.empty());
    node.key() = to;
    node.mapped().pid = to;
    model.apps.insert(std::move(node));
    for (auto& [id, window] : model.windows) {
        if (window.pid == from) window.pid = to;
    }
    for (auto& [id, element] : model.elements) {
        if (element.pid == from) element.pid = to;
    }
    if (model.front_pid == from) model.front_pid = to;
}

const char* const kScene = R"({
  "front": "com.example.self",
  "apps": [
    {"name": "Self", "bundle_id": "com.example.self", "pid": 2,
     "windows": [{"id": 9001, "title": "mine", "frame": [0, 30, 600, 400]}]},
    {"name": "Other", "bundle_id": "com.example.other", "display_name": "Other Display",
     "path": "/Applications/Other Stem.app", "pid": 3,
     "windows": [{"id": 9011, "title": "first", "frame": [20, 40, 600, 400]},
                 {"id": 9012, "title": "second", "frame": [40, 60, 600, 400]}]},
    {"name": "Third", "bundle_id": "com.example.third", "pid": 4,
     "windows": [{"id": 9021, "title": "third", "frame": [60, 80, 600, 400]}]}
  ]})";

class InProcessDesktop : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(::getpid(), 3);
        ASSERT_NE(::getpid(), 4);
        ASSERT_TRUE(desktop_.ready()) << desktop_.error();
        root_ = desktop_.root();
    }

    test_support::ServedDesktop desktop_{
        test_support::built_from(
            common::Json::parse(kScene),
            [](sim::Model& model) { renumber(model, kScenePidOfThisProcess, ::getpid()); }),
        test_support::Reach::in_process};
    std::string root_;
};

TEST_F(InProcessDesktop, RunningAppsLeaveOutThisProcess) {
    // This process's window is in front and counts as a window...
    std::vector<CountedWindow> windows = counted_windows();
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows.front().owner_pid, ::getpid());
    // ... and its bundle is known ...
    auto self = app_for_pid(::getpid());
    ASSERT_TRUE(self.has_value());
    EXPECT_EQ(self->bundle_id, "com.example.self");
    // ... but it is never one of the running applications.
    EXPECT_EQ(running_apps(),
              (std::vector<AppInfo>{
                  {"Other", "com.example.other", {"Other Display", "Other Stem"}, 3},
                  {"Third", "com.example.third", {"Third", "Third"}, 4},
              }));
    auto resolved = resolve_app("com.example.self");
    ASSERT_TRUE(resolved.has_value());
    EXPECT_FALSE(resolved->has_value());
}

TEST_F(InProcessDesktop, BundleInfoAndProcessesWithoutABundle) {
    EXPECT_EQ(bundle_info(root_ + "/Applications/Other Stem.app"),
              (BundleNames{"com.example.other", "Other Display"}));
    EXPECT_EQ(bundle_info(root_ + "/Applications/Other Stem.app/"),
              (BundleNames{"com.example.other", "Other Display"}));
    EXPECT_EQ(bundle_info(root_ + "/Applications/Nothing.app"), std::nullopt);
    EXPECT_EQ(bundle_info(root_ + "/Applications"), std::nullopt);
    EXPECT_EQ(app_for_pid(3), (ProcessApp{"com.example.other", {"Other Display", "Other Stem"}}));
    // Unknown to the desktop and not a process of this machine's either.
    EXPECT_EQ(app_for_pid(-5), std::nullopt);
}

}  // namespace
}  // namespace computer::mac
