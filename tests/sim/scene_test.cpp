// Scenes: a bad scene is refused with the place of its fault, nothing half-made; a good one
// becomes apps, windows, menus and bundles.
#include "sim/scene.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "sim/launch.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

using common::Json;

// The temporary folder itself serves as the desktop's root, so a bundle at /Applications/A.app is
// found at `root` followed by that path. `root` is taken from `dir`, which must be declared before
// it.
class SceneTest : public ::testing::Test {
  protected:
    test_support::TempDir dir{"nivra-scene"};
    std::string root = dir.path().string();
};

// Puts the window into the smallest scene that can hold it: one app named A with the bundle id
// a.b.
Json app_with(Json window) {
    return Json{
        {"apps", Json::array({Json{
                     {"name", "A"}, {"bundle_id", "a.b"}, {"windows", Json::array({window})}}})}};
}

TEST_F(SceneTest, ABadSceneIsRefusedWithThePlaceOfItsFault) {
    struct Case {
        const char* scene;
        const char* message;
    };
    // The place is a path of keys and indexes down to the fault, so nested children and effects
    // add their own steps, as in elements[0].on.AXPress: [0]. An app without a bundle id is known
    // by its name, which is why one named "a.b" clashes with the bundle id a.b. Two apps that
    // share a bundle id are stopped by their bundle folder instead, as both default to
    // /Applications/A.app. Templates are checked even when the app is not running.
    const Case cases[] = {
        {R"([])", "scene: expected an object"},
        {R"({"apps": [], "colour": 1})", "colour: unknown key"},
        {R"({"screens": []})", "screens: expected a non-empty array"},
        {R"({"screens": [{"frame": [0, 0, 0, 10]}]})",
         "screens[0].frame: a screen needs a width and height of at least 1"},
        {R"({"permissions": {"accessibility": "yes"}})",
         "permissions.accessibility: expected true or false"},
        {R"({"permissions": {"prompt": {"accessibility": "maybe"}}})",
         "permissions.prompt.accessibility: expected \"grant\", \"deny\" or \"none\""},
        {R"({"apps": [{"bundle_id": "x.y"}]})", "apps[0].name: missing (every app has a name)"},
        {R"({"apps": [{"name": "A", "windows": [{"frame": [1, 2, 3]}]}]})",
         "apps[0].windows[0].frame: expected [x, y, width, height] numbers"},
        {R"({"apps": [{"name": "A", "windows": [{"frame": [0, 0, 9, 9], "elements": [{"title": "x"}]}]}]})",
         "apps[0].windows[0].elements[0].role: missing (every element has a role)"},
        {R"({"apps": [{"name": "A", "windows": [{"frame": [0, 0, 9, 9], "elements": [
             {"role": "AXGroup", "children": [{"role": "AXButton", "value": {"pointy": 1}}]}]}]}]})",
         "apps[0].windows[0].elements[0].children[0].value: unknown value kind \"pointy\""},
        {R"({"apps": [{"name": "A", "windows": [{"frame": [0, 0, 9, 9], "elements": [
             {"role": "AXButton", "on": {"AXPress": [{"explode": true}]}}]}]}]})",
         "apps[0].windows[0].elements[0].on.AXPress: [0]: unknown effect"},
        {R"({"apps": [{"name": "A", "menu_bar": [{"title": "File", "items": [{"title": "Save", "shortcut": "cmd+"}]}]}]})",
         "apps[0].menu_bar[0].items[0].shortcut: expected modifiers and one key"},
        {R"({"apps": [{"name": "A", "bundle_id": "a.b"}, {"name": "a.b"}]})",
         "apps[1]: another app has the bundle id or name \"a.b\""},
        {R"({"apps": [{"name": "A"}, {"name": "A", "executable": "/bin/a2"}]})",
         "apps[1]: another app has the bundle id or name \"A\""},
        {R"({"apps": [{"name": "A", "bundle_id": "a.b"}, {"name": "A", "bundle_id": "a.b"}]})",
         "apps[1].path: /Applications/A.app is already the bundle of apps[0]; two apps cannot "
         "share one bundle folder (give each its own \"path\")"},
        {R"({"apps": [{"name": "A", "bundle_id": "a.b"}, {"name": "B", "bundle_id": "c.d", "path": "/Applications/A.app"}]})",
         "apps[1].path: /Applications/A.app is already the bundle of apps[0]; two apps cannot "
         "share one bundle folder (give each its own \"path\")"},
        {R"({"apps": [{"name": "A", "activation": "sometimes"}]})",
         "apps[0].activation: expected \"any\", \"open_only\" or \"never\""},
        {R"({"apps": [{"name": "A", "activation_delay": -1}]})",
         "apps[0].activation_delay: expected seconds from 0 to 60"},
        {R"({"apps": [{"name": "A", "pid": 5}, {"name": "B", "pid": 5}]})",
         "apps[0].pid: 5 is already running"},
        {R"({"apps": [{"name": "A", "windows": [{"id": 3, "frame": [0, 0, 9, 9]}, {"id": 3, "frame": [0, 0, 9, 9]}]}]})",
         "apps[0].windows[0].id: another window already has this id"},
        {R"({"apps": [{"name": "A", "running": false, "templates": {"t": {"frame": "big"}}}]})",
         "apps[0].templates.t.frame: expected [x, y, width, height] numbers"},
        {R"({"apps": [{"name": "A", "focused": "nowhere"}]})",
         "apps[0].focused: no element has this key"},
        {R"({"front": "nobody", "apps": []})", "front: no running app has this bundle id or name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        auto parsed = common::parse_json(c.scene);
        // Every case must be valid JSON; otherwise the parser, and not build_scene, would be what
        // refuses it.
        ASSERT_TRUE(parsed) << parsed.error().render();
        common::Result<sim::Model> model = sim::build_scene(*parsed, root);
        ASSERT_FALSE(model);
        // Compared by its start, since some messages continue after the part given in the table.
        EXPECT_TRUE(model.error().render().starts_with(c.message)) << model.error().render();
    }
    // Nothing was written for the refused scenes.
    EXPECT_TRUE(std::filesystem::is_empty(root));
}

TEST_F(SceneTest, CopiesOfOneApplicationRunSideBySideEachWithItsOwnBundle) {
    // Both apps have the bundle id a.b, so the second is given the key "a.b#2", and "front" uses
    // that key to choose between them. Separate paths are what make the pair acceptable: the first
    // takes the default /Applications/A.app and the second names its own folder.
    Json scene = Json::parse(R"({"front": "a.b#2", "apps": [
        {"name": "A", "bundle_id": "a.b", "activation": "open_only", "activation_delay": 0.5},
        {"name": "A", "bundle_id": "a.b", "path": "/Applications/Old/A.app", "activation": "never"}]})");
    common::Result<sim::Model> model = sim::build_scene(scene, root);
    ASSERT_TRUE(model) << model.error().render();
    std::map<std::string, const sim::App*> by_key;
    // The map holds pointers into the model's apps, so it must not outlive `model`.
    for (const auto& [pid, app] : model->apps) by_key[app.definition_key] = &app;
    ASSERT_EQ(by_key.size(), 2u);
    // Both keys are confirmed before operator[] is used, because that operator would add a null
    // pointer for a missing key and the checks below would then follow it.
    ASSERT_TRUE(by_key.contains("a.b") && by_key.contains("a.b#2"));
    // The number is part of the key alone; the app still reports the shared bundle id.
    EXPECT_EQ(by_key["a.b#2"]->bundle_id, "a.b");
    // Had "front" been matched by bundle id, the first copy could have been chosen.
    EXPECT_EQ(model->front_pid, by_key["a.b#2"]->pid);
    EXPECT_EQ(by_key["a.b"]->activation, sim::Activation::open_only);
    EXPECT_EQ(by_key["a.b"]->activation_delay, 0.5);
    EXPECT_EQ(by_key["a.b#2"]->activation, sim::Activation::never);
    // Each copy has an Info.plist in its own folder, and both carry the same identifier.
    for (const char* path : {"/Applications/A.app", "/Applications/Old/A.app"}) {
        std::ifstream plist(root + path + "/Contents/Info.plist");
        std::stringstream text;
        text << plist.rdbuf();
        // The newline and tab are part of the search text, so the layout of the written plist
        // matters here, not just its values.
        EXPECT_NE(text.str().find("<key>CFBundleIdentifier</key>\n\t<string>a.b</string>"),
                  std::string::npos)
            << path;
    }
}

TEST_F(SceneTest, AFileThatIsNotJsonNamesTheFileAndPosition) {
    std::string path = root + "/broken.json";
    // The value after "name" is missing on the second line of the text. The stream is a temporary
    // and closes at the end of the statement, so the whole text is on disk when the scene is
    // loaded.
    std::ofstream(path) << "{\"apps\": [\n  {\"name\": }\n]}";
    common::Result<sim::Model> model = sim::load_scene(path, root);
    ASSERT_FALSE(model);
    // A syntax error has no place inside the scene, so the message starts with the file's path,
    // and the parser's position follows.
    EXPECT_TRUE(model.error().render().starts_with(path + ": ")) << model.error().render();
    EXPECT_NE(model.error().render().find("line 2"), std::string::npos) << model.error().render();
}

TEST_F(SceneTest, GeneratedElementsAreNumberedAndOffset) {
    // The first copy keeps the template's frame and each later one moves by one more step: y is
    // 10, then 10 + 30 = 40, then 10 + 60 = 70, while x does not change.
    Json scene = app_with(
        {{"frame", {0, 0, 500, 500}},
         {"elements",
          {{{"generate",
             {{"count", 3},
              {"step", {0, 30}},
              {"template",
               {{"role", "AXLink"}, {"title", "Link {n}"}, {"frame", {10, 10, 100, 20}}}}}}}}}});
    common::Result<sim::Model> model = sim::build_scene(scene, root);
    ASSERT_TRUE(model) << model.error().render();
    std::vector<std::pair<std::string, double>> links;
    // Links are picked by role, as the model also holds elements that were not generated. The
    // frame can be read directly because the template gives one to every link.
    for (const auto& [id, e] : model->elements)
        if (e.role() == "AXLink") links.emplace_back(e.text("AXTitle"), e.frame->y);
    // Sorting makes the result independent of the order in which the model stores its elements.
    // Titles sort as text, which matches their numbers while these have one digit.
    std::sort(links.begin(), links.end());
    EXPECT_EQ(links, (std::vector<std::pair<std::string, double>>{
                         {"Link 1", 10}, {"Link 2", 40}, {"Link 3", 70}}));
    // The bundle is a real folder with its Info.plist.
    const std::string plist =
        test_support::read_file(root + "/Applications/A.app/Contents/Info.plist");
    EXPECT_NE(plist.find("<key>CFBundleIdentifier</key>\n\t<string>a.b</string>"),
              std::string::npos);
}

TEST_F(SceneTest, TheDocumentedExampleLoads) {
    // Loads the example kept with the documentation, so a change to the scene format that the
    // example does not follow fails here.
    std::string path = NIVRA_SOURCE_DIR;
    path.append("/docs/example-scene.json");
    common::Result<sim::Model> model = sim::load_scene(path, root);
    ASSERT_TRUE(model) << model.error().render();
    // Also shows that the example leaves an app in front, found by looking up front_pid among the
    // apps.
    EXPECT_EQ(model->app(model->front_pid)->name, "Jotter");
}

TEST_F(SceneTest, TheDefaultSceneLoadsWithItsApps) {
    // This is the scene file in the source tree and not a copy made for the test, so edits to it
    // must keep the apps and sizes checked below.
    std::string path = NIVRA_SOURCE_DIR;
    path.append("/sim/scenes/default.json");
    common::Result<sim::Model> model = sim::load_scene(path, root);
    ASSERT_TRUE(model) << model.error().render();
    // Bundle ids are gathered from the apps in the model, which holds those that are running. The
    // checks ask only that certain ids are present, so further apps can be added to the scene
    // freely.
    std::set<std::string> bundles;
    for (const auto& [pid, app] : model->apps) bundles.insert(app.bundle_id);
    for (const char* id : {"com.apple.TextEdit", "com.nivra.sim.settings", "com.nivra.sim.browser",
                           "com.apple.dock"})
        EXPECT_TRUE(bundles.contains(id)) << id;
    EXPECT_FALSE(bundles.contains("com.apple.calculator"));  // installed, not running
    // A lower bound, so the scene may grow, but cutting it to 3000 elements or fewer fails the
    // test.
    EXPECT_GT(model->elements.size(), 3000u);
    EXPECT_EQ(model->app(model->front_pid)->bundle_id, "com.apple.TextEdit");
}

}  // namespace
