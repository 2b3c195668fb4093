// A fresh root's bundles are written while the scene's apps are launched: what the root holds
// afterwards, and what the build answers, are what writing them in order once the whole scene
// is checked gives. A scene refused by its apps leaves no file, one refused by a write the
// files of the apps before it, and of two apps writing one file the later one's text stays.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sim/scene.h"
#include "support/temp_dir.h"

namespace {

using common::Json;
namespace fs = std::filesystem;

// Every file and folder under `root`: its mode and, for a file, what it holds.
std::map<std::string, std::string> tree_of(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        EXPECT_EQ(::lstat(entry.path().c_str(), &st), 0) << entry.path();
        std::string what = std::to_string(st.st_mode);
        if (S_ISREG(st.st_mode)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            what += " " + text.str();
        }
        out[fs::relative(entry.path(), root).string()] = what;
    }
    return out;
}

Json default_scene() {
    return *common::parse_json(sim::default_scene_text());
}

struct Case {
    const char* what;
    Json scene;
    const char* error;  // how the answer starts; null when the scene builds
};

std::vector<Case> cases() {
    Json refused_by_its_apps = default_scene();
    refused_by_its_apps["front"] = "Nobody";
    const Json refused_by_a_write = {{"apps",
                                      {{{"name", "A"}, {"executable", "/usr/libexec/A"}},
                                       {{"name", "B"}, {"executable", "/usr/libexec/A/B"}}}}};
    // Apps that share no file: the second's folder name is too long for the file system.
    Json apps = Json::array();
    for (const std::string& name :
         std::vector<std::string>{"P", std::string(300, 'Q'), "R", "S", "T"})
        apps.push_back({{"name", name}, {"bundle_id", "com.example." + name.substr(0, 1)}});
    const Json refused_by_a_long_name = {{"apps", apps}};
    const Json one_file_twice = {
        {"apps",
         {{{"name", "A"}, {"bundle_id", "a.b"}},
          {{"name", "B"}, {"executable", "/Applications/A.app/Contents/Info.plist"}}}}};
    return {
        {"the default scene", default_scene(), nullptr},
        {"refused by its apps", refused_by_its_apps, "front: no running app"},
        {"refused by a write", refused_by_a_write,
         "apps[1]: writing the app's files: /usr/libexec/A: Not a directory"},
        {"refused by a long name", refused_by_a_long_name, "apps[1]: writing the app's files"},
        {"one file written twice", one_file_twice, nullptr},
    };
}

TEST(BundlesAlongside, LeaveWhatWritingThemInOrderLeaves) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        test_support::TempDir given("nivra-bundles"), fresh("nivra-bundles");
        auto in_order = sim::build_scene(c.scene, given.path().string());
        auto alongside =
            sim::build_scene(c.scene, fresh.path().string(), {.root = sim::RootFolder::fresh});
        if (c.error) {
            ASSERT_FALSE(in_order);
            EXPECT_TRUE(in_order.error().render().starts_with(c.error))
                << in_order.error().render();
            ASSERT_FALSE(alongside);
            EXPECT_EQ(alongside.error().render(), in_order.error().render());
        } else {
            ASSERT_TRUE(in_order) << in_order.error().render();
            ASSERT_TRUE(alongside) << alongside.error().render();
        }
        EXPECT_EQ(tree_of(fresh.path()), tree_of(given.path()));
    }
}

}  // namespace
