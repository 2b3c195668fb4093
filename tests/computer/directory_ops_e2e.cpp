// The directory operations through the real helper binary, against desktops started from test
// scenes, and the stand-in `mdfind` and `open` they run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/json.h"
#include "sim/bundle_writer.h"
#include "support/desktop_and_helper.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using common::Json;
using test_support::bin;
using test_support::DesktopAndHelper;
using test_support::error_of;
using test_support::of_kind;
using test_support::result_of;
using test_support::run_program;
using test_support::RunOptions;

// Compared word for word, so a change to the wording of the error has to be made here too.
constexpr const char* kPermissionMessage =
    "permission_missing: accessibility. Grant this app Accessibility in System Settings → "
    "Privacy & Security (computer.permissions {request: true} opens it).";

std::string description(const Json& response) {
    return common::to_json(response);
}

// The tests compare this object whole, so an extra or missing field in an answer fails as well as
// a wrong value.
Json resolved(const std::string& id, const std::string& name, bool running) {
    return Json{{"bundle_id", id}, {"name", name}, {"running", running}};
}

// The name goes in as the request had it, spaces included: asking for " Outer " must give an error
// that quotes " Outer ".
std::string not_running(const std::string& app) {
    return "`" + app +
           "` is not running with a window; see computer_list_apps, or start it with "
           "computer_open_app";
}

std::string not_installed(const std::string& app) {
    return "no app `" + app + "` found in /Applications or by bundle id";
}

// One desktop serves all the tests of this fixture, which only list and resolve applications. A
// test that hangs an application or changes a permission starts a desktop of its own, so that its
// effects do not reach these.
class DiscoveryScene : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        desktop_ = new DesktopAndHelper("apps_discovery.json");
        ASSERT_TRUE(desktop_->ready());
        add_odd_bundles(*desktop_);
    }
    static void TearDownTestSuite() {
        delete desktop_;
        desktop_ = nullptr;
    }

    // Bundles no scene can describe: broken, upper-case, not UTF-8, in the home folder.
    static void add_odd_bundles(const DesktopAndHelper& desktop) {
        // The folders are filled after the desktop has started, so the bundles can be found only
        // by a lookup made later.
        const std::string apps = desktop.root() + "/Applications";
        // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this
        // lambda, so the remaining bundles are still written.
        auto bundle = [](const std::string& dir,
                         std::vector<std::pair<std::string, std::string>> info) {
            auto written = sim::write_bundle(dir, info, dir + "/Contents/MacOS/x");
            ASSERT_TRUE(written.has_value()) << written.error().render();
        };
        bundle(apps + "/Shout.APP", {{"CFBundleIdentifier", "com.example.shout"}});
        // With no name in its info, the bundle goes by its folder name. FF and FE are each invalid
        // in UTF-8 and become one replacement character each, which is why the resolve test
        // expects two.
        bundle(apps + "/\xff\xfe.app", {{"CFBundleIdentifier", "com.example.ff"}});
        bundle(apps + "/Nameless.app", {{"CFBundleName", "Nameless"}});
        bundle(desktop.home() + "/Applications/Mine.app",
               {{"CFBundleIdentifier", "com.example.mine"}});
        fs::create_directories(apps + "/Empty.app");
        fs::create_directories(apps + "/Broken.app/Contents");
        // The text holds an identifier but its tags are not closed. A reader that merely searched
        // for the key would find com.example.broken, and the resolve test expects that it is not
        // found.
        std::ofstream(apps + "/Broken.app/Contents/Info.plist")
            << "<plist><dict><key>CFBundleIdentifier</key><string>com.example.broken";
        // A plain file whose name ends like a bundle's; resolving "Stray" must fail.
        std::ofstream(apps + "/Stray.app") << "not a folder";
    }

    // Static because SetUpTestSuite runs before there is a fixture object; created there and
    // deleted in TearDownTestSuite.
    static DesktopAndHelper* desktop_;
};

DesktopAndHelper* DiscoveryScene::desktop_ = nullptr;

TEST_F(DiscoveryScene, ListAppsShowsAppsWithCountedWindowsFrontMostFirst) {
    Json apps = result_of(desktop_->ask("list_apps")).value("apps", Json::array());
    std::vector<std::string> ids;
    // The order is part of the check: the list starts with the application in front.
    for (const Json& app : apps) ids.push_back(app.value("bundle_id", ""));
    // Not listed: the command-line tool, the too-small, transparent and off-layer windows.
    EXPECT_EQ(ids, (std::vector<std::string>{
                       "com.example.notebook", "com.other.jot", "com.example.Viewer",
                       "com.example.lookalike", "com.example.inner", "com.example.ecrire",
                       "com.example.twin", "com.example.busy", "com.example.blind"}));
    ASSERT_EQ(apps.size(), ids.size());

    EXPECT_EQ(apps[0]["name"], "Notebook");  // the window-list owner name, not the display name
    // Compared as parsed JSON, so the order of the keys does not matter but the set of keys does.
    EXPECT_EQ(apps[0]["windows"],
              Json::parse(R"([{"focused":true,"id":5001,"title":"Notebook main"}])"));
    // The nested bundle is the inner app, not the app around it.
    EXPECT_EQ(apps[4]["name"], "Inner");
    // Minimised windows are dropped; the shown one is focused although Twin is not in front.
    EXPECT_EQ(apps[6]["windows"], Json::parse(R"([{"focused":true,"id":5101,"title":"Shown"}])"));
    // Without an accessibility tree, the window server's windows stand in, untitled.
    EXPECT_EQ(apps[8]["windows"], Json::parse(R"([{"focused":false,"id":5121,"title":""}])"));
    // An application without a counted window must be left out of the list altogether, not shown
    // with an empty one.
    for (const Json& app : apps) {
        SCOPED_TRACE(description(app));
        EXPECT_TRUE(app["pid"].is_number_integer());
        EXPECT_FALSE(app["windows"].empty());
    }
}

TEST_F(DiscoveryScene, ResolveRunningAppsByIdentifierThenName) {
    struct Case {
        const char* app;
        Json answer;        // a result, or
        std::string error;  // the error text
    };
    // The ambiguity error names the candidates by identifier, since their names are what failed to
    // tell them apart.
    const std::string ambiguous =
        "`notes` matches several apps (com.example.notebook, com.other.jot); pass the bundle_id";
    // Names match whole, so "Note" does not find Notebook. "com.example.viewer" is the name of
    // com.example.lookalike, yet it gives com.example.Viewer, whose identifier matches once case
    // is folded. "ÉCRIRE" finds "Écrire" because the É is the same and the other letters fold;
    // "écrire" does not, since é and É count as different letters.
    const Case cases[] = {
        {"Notebook", resolved("com.example.notebook", "Notebook", true), ""},
        {" \u3000NOTEBOOK\t\n", resolved("com.example.notebook", "Notebook", true), ""},
        {"com.other.jot", resolved("com.other.jot", "Jot", true), ""},
        {"COM.OTHER.JOT", resolved("com.other.jot", "Jot", true), ""},
        // One answers to "Notes" by its display name, the other by its bundle's file name.
        {"notes", nullptr, ambiguous},
        {"  notes ", nullptr, ambiguous},  // quoted trimmed where the ambiguity is raised
        // An identifier match wins over another app's name.
        {"com.example.viewer", resolved("com.example.Viewer", "Viewer", true), ""},
        {"lookalike", resolved("com.example.lookalike", "com.example.viewer", true), ""},
        {"inner", resolved("com.example.inner", "Inner", true), ""},
        {"ÉCRIRE", resolved("com.example.ecrire", "Écrire", true), ""},
        {"écrire", nullptr, not_running("écrire")},  // only ASCII letters fold
        {"Outer", nullptr, not_running("Outer")},
        {" Outer ", nullptr, not_running(" Outer ")},  // quoted as sent
        {"tool", nullptr, not_running("tool")},
        {"Tiny", nullptr, not_running("Tiny")},
        {"Ghost", nullptr, not_running("Ghost")},
        {"Floater", nullptr, not_running("Floater")},
        {"Note", nullptr, not_running("Note")},
        {"", nullptr, not_running("")},
    };
    // All the requests go to the helper in one call, and the answers are matched to the cases by
    // position.
    std::vector<Json> requests;
    for (const Case& c : cases) {
        requests.push_back(
            Json{{"id", requests.size()}, {"op", "resolve"}, {"args", {{"app", c.app}}}});
    }
    // Two malformed requests follow the cases: an app that is a number, and args that are a string
    // instead of an object. Both must get the same error as a missing app.
    requests.push_back(Json{{"id", 98}, {"op", "resolve"}, {"args", {{"app", 5}}}});
    requests.push_back(Json{{"id", 99}, {"op", "resolve"}, {"args", "Notebook"}});
    std::vector<Json> responses = desktop_->helper(requests);
    // Fatal, because the checks below index into the answers.
    ASSERT_EQ(responses.size(), requests.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string("app \"") + cases[i].app + "\"");
        // A case with an error text expects a failure and has a null answer; the others expect a
        // result.
        if (cases[i].error.empty()) {
            EXPECT_EQ(result_of(responses[i]), cases[i].answer);
        } else {
            EXPECT_EQ(error_of(responses[i]), cases[i].error);
        }
    }
    EXPECT_EQ(error_of(responses[std::size(cases)]), "`app` is required");
    EXPECT_EQ(error_of(responses[std::size(cases) + 1]), "`app` is required");
}

TEST_F(DiscoveryScene, ResolveInstalledSearchesTheFoldersThenSpotlight) {
    struct Case {
        const char* app;
        Json answer;
        bool spotlight;  // whether mdfind runs for it
    };
    // The flag is false when a running application or a folder already answers, and also for
    // "Deep", for a name with a space and for one with a quote. The query puts the identifier
    // between single quotes, so a quote inside it would end the value early.
    const Case cases[] = {
        // A running app answers before the installed ones are looked at.
        {"notebook", resolved("com.example.notebook", "Notebook", true), false},
        // By file stem in any ASCII case, by bundle name, by identifier.
        {"CALCULATOR", resolved("com.apple.calculator", "Rechner", false), false},
        {"rechner", resolved("com.apple.calculator", "Rechner", false), false},
        {"com.apple.Calculator", resolved("com.apple.calculator", "Rechner", false), false},
        {" console ", resolved("com.apple.Console", "Console", false), false},
        {"Outer", resolved("com.example.outer", "Outer", false), false},
        {"mine", resolved("com.example.mine", "Mine", false), false},  // ~/Applications
        // A folder name that is not UTF-8 is read with replacement characters.
        {"com.example.ff", resolved("com.example.ff", "\xEF\xBF\xBD\xEF\xBF\xBD", false), false},
        // Only Spotlight knows a bundle outside the five folders, and only by identifier.
        {"com.example.deep", resolved("com.example.deep", "Deep", false), true},
        {" com.example.deep ", resolved("com.example.deep", "Deep", false), true},
        {"Deep", nullptr, false},
        {"com.example deep", nullptr, false},
        {"com.example.o'deep", nullptr, false},
        // Upper-case APP is no application; broken and empty bundles have no identifier.
        {"Shout", nullptr, false},
        {"Broken", nullptr, false},
        {"Empty", nullptr, false},
        {"Nameless", nullptr, false},
        {"Stray", nullptr, false},
        {"com.example.broken", nullptr, true},
        {"com.example.inner.x", nullptr, true},
    };
    std::vector<Json> requests;
    for (const Case& c : cases) {
        requests.push_back(Json{{"id", requests.size()},
                                {"op", "resolve"},
                                {"args", {{"app", c.app}, {"installed", true}}}});
    }
    // Drops the entries logged so far, so that the mdfind runs counted below come from these
    // requests alone.
    desktop_->new_log();
    std::vector<Json> responses = desktop_->helper(requests);
    ASSERT_EQ(responses.size(), requests.size());
    std::vector<Json> expected_queries;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string("app \"") + cases[i].app + "\"");
        // A null answer stands for an application that must not be found.
        if (cases[i].answer.is_null()) {
            EXPECT_EQ(error_of(responses[i]), not_installed(cases[i].app));
        } else {
            EXPECT_EQ(result_of(responses[i]), cases[i].answer);
        }
        if (cases[i].spotlight) {
            // The query must carry the trimmed name: " com.example.deep " is expected to ask for
            // 'com.example.deep'.
            std::string trimmed = cases[i].app;
            trimmed.erase(0, trimmed.find_first_not_of(' '));
            trimmed.erase(trimmed.find_last_not_of(' ') + 1);
            expected_queries.push_back(
                Json::array({"kMDItemCFBundleIdentifier == '" + trimmed + "'"}));
        }
    }
    // Compares the number and order of the runs as well as their arguments. The cases give four
    // queries, with com.example.deep asked twice, so a repeated lookup runs mdfind again.
    std::vector<Json> ran;
    for (const Json& entry : of_kind(desktop_->new_log(), "tool")) {
        if (entry.value("tool", "") == "mdfind") ran.push_back(entry["args"]);
    }
    EXPECT_EQ(ran, expected_queries);
}

TEST(DirectoryOpsE2e, AHungAppIsListedWithItsCountedWindows) {
    // A desktop of its own, since the hang would slow down any other test that shared it.
    DesktopAndHelper desktop("apps_discovery.json");
    ASSERT_TRUE(desktop.ready());
    // The test counts on pid 777 belonging to com.example.busy, the application it looks for
    // below.
    desktop.verb(Json{{"op", "hang"}, {"pid", 777}, {"seconds", 30}});
    // A steady clock, so a change of the system time cannot distort the measured wait.
    const auto started = std::chrono::steady_clock::now();
    Json apps = result_of(desktop.ask("list_apps")).value("apps", Json::array());
    const auto took = std::chrono::steady_clock::now() - started;
    // Stays null when the application is missing from the list, which the assertion after the loop
    // catches.
    Json busy;
    for (const Json& app : apps) {
        if (app.value("bundle_id", "") == "com.example.busy") busy = app;
    }
    ASSERT_TRUE(busy.is_object()) << description(apps);
    EXPECT_EQ(busy["windows"], Json::parse(R"([{"focused":false,"id":5111,"title":""},
                                               {"focused":false,"id":5112,"title":""}])"));
    // The other apps still answer in full.
    EXPECT_EQ(apps[0]["windows"][0]["title"], "Notebook main");
    // A handful of 0.25-second waits, not the 30 seconds of the hang.
    EXPECT_LT(took, std::chrono::seconds(5));
}

TEST(DirectoryOpsE2e, AGrantingScreenRecordingPromptAnswersTheOldStateForTheAskingCall) {
    DesktopAndHelper desktop("apps_screen_prompt.json");
    ASSERT_TRUE(desktop.ready());
    // The answer holds the values from before the prompt, so it still says denied although the
    // prompt leads to a grant.
    EXPECT_EQ(result_of(desktop.ask("permissions", Json{{"request", true}})),
              (Json{{"accessibility", "granted"}, {"screen_recording", "denied"}}));
    std::vector<Json> screen_prompts;
    // Other prompts may be logged by the same call, so only those for Screen Recording are
    // counted.
    for (const Json& entry : of_kind(desktop.new_log(), "prompt"))
        if (entry["permission"] == "screen_recording") screen_prompts.push_back(entry);
    ASSERT_EQ(screen_prompts.size(), 1u);
    // The default of true makes an entry without the field fail instead of passing as not granted.
    EXPECT_FALSE(screen_prompts[0].value("granted", true));
    // The grant holds from the next call on.
    EXPECT_EQ(result_of(desktop.ask("permissions")),
              (Json{{"accessibility", "granted"}, {"screen_recording", "granted"}}));
}

TEST(DirectoryOpsE2e, PermissionsAskOnlyForWhatIsMissingAndOpenItsPage) {
    DesktopAndHelper desktop("apps_permissions.json");
    ASSERT_TRUE(desktop.ready());
    const Json denied = {{"accessibility", "denied"}, {"screen_recording", "denied"}};
    const std::string accessibility_page =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
    const std::string screen_page =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";
    // What the last requests asked of the person, and which settings pages they opened.
    std::vector<std::string> prompts, urls;
    // Reading the log also moves past what was read, so each call of look() covers only the
    // requests since the one before. Calling it after each step keeps the prompts of one step out
    // of the next.
    auto look = [&] {
        std::vector<Json> entries = desktop.new_log();
        prompts.clear();
        urls.clear();
        for (const Json& entry : of_kind(entries, "prompt")) prompts.push_back(entry["permission"]);
        for (const Json& entry : of_kind(entries, "open_url")) urls.push_back(entry["url"]);
    };
    auto request = Json{{"request", true}};

    // Without Accessibility, list_apps refuses; resolve and permissions still answer.
    std::vector<Json> first =
        desktop.helper({Json{{"id", 1}, {"op", "list_apps"}},
                        Json{{"id", 2}, {"op", "resolve"}, {"args", {{"app", "notebook"}}}},
                        Json{{"id", 3}, {"op", "permissions"}},
                        Json{{"id", 4}, {"op", "permissions"}, {"args", {{"request", "yes"}}}}});
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(error_of(first[0]), kPermissionMessage);
    EXPECT_EQ(result_of(first[1]), resolved("com.example.notebook", "Notebook", true));
    EXPECT_EQ(result_of(first[2]), denied);
    // Only the value true asks the person. The string "yes" is taken as a plain query, so the log
    // below must show no prompt and no page.
    EXPECT_EQ(result_of(first[3]), denied);
    look();
    EXPECT_EQ(prompts, std::vector<std::string>{});
    EXPECT_EQ(urls, std::vector<std::string>{});

    // Neither granted: only the Accessibility prompt, its page, and the values from before.
    EXPECT_EQ(result_of(desktop.ask("permissions", request)), denied);
    look();
    // Screen Recording is missing too but is not asked for in the same call; its turn comes once
    // Accessibility is granted.
    EXPECT_EQ(prompts, std::vector<std::string>{"accessibility"});
    EXPECT_EQ(urls, std::vector<std::string>{accessibility_page});

    // The person granted Accessibility at the prompt; Screen Recording is asked and refused.
    EXPECT_EQ(result_of(desktop.ask("permissions", request)),
              (Json{{"accessibility", "granted"}, {"screen_recording", "denied"}}));
    look();
    // The Accessibility prompt is logged again although it is now granted, but its settings page
    // does not open a second time. Only the page for the permission still missing does.
    EXPECT_EQ(prompts, (std::vector<std::string>{"accessibility", "screen_recording"}));
    EXPECT_EQ(urls, std::vector<std::string>{screen_page});

    // Both granted: nothing opens.
    desktop.verb(Json{{"op", "permission"}, {"name", "screen_recording"}, {"on", true}});
    EXPECT_EQ(result_of(desktop.ask("permissions", request)),
              (Json{{"accessibility", "granted"}, {"screen_recording", "granted"}}));
    look();
    // With both granted the Accessibility prompt is still logged, but no page opens and Screen
    // Recording is not asked for.
    EXPECT_EQ(prompts, std::vector<std::string>{"accessibility"});
    EXPECT_EQ(urls, std::vector<std::string>{});
    // The same operation that was refused at the start of the test now answers.
    EXPECT_EQ(result_of(desktop.ask("list_apps"))["apps"][0]["bundle_id"], "com.example.notebook");
}

TEST(StandInTools, OpenLaunchesActivatesAndRecordsLinks) {
    DesktopAndHelper desktop("apps_launch.json");
    ASSERT_TRUE(desktop.ready());
    auto resolve = [&](const std::string& app) { return desktop.ask("resolve", {{"app", app}}); };

    auto quick = desktop.tool("open", {"-b", "com.example.quick"});
    EXPECT_EQ(quick.exit_code, 0) << quick.err;
    // There is no wait before this, so the window must be there by the time open has exited.
    EXPECT_EQ(result_of(resolve("Quick")), resolved("com.example.quick", "Quick", true));

    // The slow app runs at once but shows its window only after the scene's delay.
    auto slow = desktop.tool("open", {"-b", "com.example.slow"});
    EXPECT_EQ(slow.exit_code, 0) << slow.err;
    // Running alone is not enough for resolve: until the window appears, the answer is the same as
    // for an application that was not started.
    EXPECT_EQ(error_of(resolve("Slow")), not_running("Slow"));
    // This has to be longer than the window delay in the scene, while the check above has to
    // finish within that delay. Changing the delay means looking at both.
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    EXPECT_EQ(result_of(resolve("Slow")), resolved("com.example.slow", "Slow", true));

    // Opening a running app brings it to the front.
    desktop.new_log();
    auto again = desktop.tool("open", {"-b", "com.example.notebook"});
    EXPECT_EQ(again.exit_code, 0) << again.err;
    // The log was emptied just before, so the activations of the two launches above are not
    // counted and exactly one must remain.
    auto activated = of_kind(desktop.new_log(), "activate");
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_EQ(activated[0]["by"], "open");
    EXPECT_EQ(result_of(desktop.ask("list_apps"))["apps"][0]["bundle_id"], "com.example.notebook");

    auto unknown = desktop.tool("open", {"-b", "com.example.nope"});
    EXPECT_EQ(unknown.exit_code, 1);
    // The whole error output is compared, with its final newline.
    EXPECT_EQ(unknown.err, "Unable to find application with bundle identifier com.example.nope.\n");

    const std::string page =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
    desktop.new_log();
    // An argument without -b is taken as a link. It must reach the log unchanged, as the
    // permission test compares such links in full.
    auto link = desktop.tool("open", {page});
    EXPECT_EQ(link.exit_code, 0) << link.err;
    auto opened = of_kind(desktop.new_log(), "open_url");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["url"], page);

    EXPECT_NE(desktop.tool("open", {}).exit_code, 0);
    // Overriding the variable for this one run cuts the tool off from the desktop, so even an
    // identifier that worked above must fail.
    auto no_desktop = desktop.tool("open", {"-b", "com.example.quick"}, {{"KOV_SIM_SOCKET", ""}});
    EXPECT_EQ(no_desktop.exit_code, 1);
    EXPECT_EQ(no_desktop.err, "open: no simulated desktop: KOV_SIM_SOCKET is not set\n");
}

TEST(StandInTools, MdfindPrintsMatchingBundlesAnywhereUnderTheRoot) {
    DesktopAndHelper desktop("apps_discovery.json");
    ASSERT_TRUE(desktop.ready());
    // Expects success from each query and returns the raw output, so the expected paths below need
    // their final newline.
    auto found = [&](const std::string& query) {
        auto ran = desktop.tool("mdfind", {query});
        EXPECT_EQ(ran.exit_code, 0) << ran.err;
        return ran.out;
    };
    // The bundle lies inside another bundle, so the search must go on into Outer.app and not stop
    // at it.
    EXPECT_EQ(found("kMDItemCFBundleIdentifier == 'com.example.inner'"),
              desktop.root() + "/Applications/Outer.app/Contents/Frameworks/Inner.app\n");
    EXPECT_EQ(found("kMDItemCFBundleIdentifier == 'com.example.deep'"),
              desktop.root() + "/Library/Hidden/Deep.app\n");
    // The c after the closing quote asks for a match that ignores case, so the upper-case
    // identifier finds the same bundle as above.
    EXPECT_EQ(found("kMDItemCFBundleIdentifier == 'COM.EXAMPLE.DEEP'c"),
              desktop.root() + "/Library/Hidden/Deep.app\n");
    // Finding nothing is not an error: found() has checked that the exit code is 0, and the output
    // is empty.
    EXPECT_EQ(found("kMDItemCFBundleIdentifier == 'com.example.missing'"), "");

    // A bare word is not a query and exits with 1, while a call without arguments exits with 2, so
    // the two mistakes can be told apart.
    auto bad = desktop.tool("mdfind", {"Deep"});
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_EQ(bad.err, "Failed to create query for 'Deep'.\n");
    EXPECT_EQ(desktop.tool("mdfind", {}).exit_code, 2);
}

TEST(DirectoryOpsE2e, TheEmbeddedDefaultDesktopListsItsApps) {
    // The helper is run directly, without a DesktopAndHelper, so it has only the desktop built
    // into it to answer from.
    RunOptions options;
    options.env = {{"KOV_SIM_SOCKET", ""}};
    // A request is one line of JSON, so the newline is part of it.
    options.input = "{\"id\":1,\"op\":\"list_apps\"}\n";
    auto ran = run_program({bin("nivra-screen-helper"), "__computer"}, options);
    ASSERT_EQ(ran.exit_code, 0) << ran.err;
    // Only the first line of output is the answer to the one request; if there is no newline, the
    // whole output is parsed.
    auto response = common::parse_json(ran.out.substr(0, ran.out.find('\n')));
    ASSERT_TRUE(response.has_value()) << ran.out;
    Json apps = result_of(*response)["apps"];
    std::vector<std::string> names;
    for (const Json& app : apps) {
        names.push_back(app.value("name", ""));
        EXPECT_FALSE(app["windows"].empty()) << description(app);
        // A title has to be present: windows listed without an accessibility tree come untitled,
        // so an empty one would mean the built-in desktop lacks that tree.
        EXPECT_FALSE(app["windows"][0]["title"].get<std::string>().empty()) << description(app);
    }
    // The same names in the same order as the agent task test expects from the default scene.
    EXPECT_EQ(names, (std::vector<std::string>{"TextEdit", "Settings", "Browser"}));
}

}  // namespace
