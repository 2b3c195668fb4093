// The desktop's on-screen window list as its answer line carries it: the documented keys and
// value types, front to back, in exactly the text the JSON writer gives for that value (the
// list is written straight as text, so a wrong key order or number form shows here).
#include <gtest/gtest.h>

#include "common/json.h"
#include "sim/desktop.h"
#include "sim/scene.h"
#include "support/temp_dir.h"

namespace {

using common::Json;

Json scene() {
    Json odd_windows = Json::array(
        {{{"id", 31},
          {"title", "tab\there \"quoted\" back\\slash \u0001 \u00e9\u2603"},
          {"frame", {10.25, -20.5, 640.125, 480}},
          {"alpha", 0.5}},
         {{"id", 32}, {"title", "Tiny"}, {"frame", {1e17, 3, 1e-7, 39.999}}, {"alpha", 0}},
         {{"id", 33}, {"title", ""}, {"frame", {0, 0, 300, 200}}, {"layer", 3}},
         {{"id", 34}, {"title", "Away"}, {"frame", {0, 0, 300, 200}}, {"minimised", true}}});
    return {{"permissions", {{"screen_recording", true}}},
            {"apps",
             {{{"name", "Odd \"Owner\" \u00e9"},
               {"bundle_id", "com.example.odd"},
               {"pid", 610},
               {"windows", odd_windows}},
              {{"name", "Plain"},
               {"bundle_id", "com.example.plain"},
               {"pid", 611},
               {"windows", {{{"id", 41}, {"title", "Doc"}, {"frame", {5, 6, 70, 80}}}}}}}}};
}

// One entry of the list in the protocol's form.
Json entry(std::uint32_t number, pid_t pid, const std::string& owner, const std::string& title,
           int layer, double alpha, std::array<double, 4> frame, int sharing = 1) {
    Json d = {{"kCGWindowNumber", number},
              {"kCGWindowOwnerPID", pid},
              {"kCGWindowOwnerName", owner},
              {"kCGWindowLayer", layer},
              {"kCGWindowAlpha", alpha},
              {"kCGWindowIsOnscreen", true},
              {"kCGWindowSharingState", sharing},
              {"kCGWindowBounds",
               {{"dict",
                 {{"X", frame[0]}, {"Y", frame[1]}, {"Width", frame[2]}, {"Height", frame[3]}}}}}};
    if (!title.empty()) d["kCGWindowName"] = title;
    return {{"dict", d}};
}

std::string answer_line(const Json& value) {
    return common::to_json(Json{{"id", 5}, {"v", value}});
}

TEST(WindowList, AnswerIsTheWritersTextOfTheDocumentedForm) {
    test_support::TempDir dir;
    auto model = sim::build_scene(scene(), dir.path().string());
    ASSERT_TRUE(model) << model.error().render();
    sim::Desktop desktop(std::move(*model));
    const sim::Caller caller{4242, 1};
    const std::string odd_title = "tab\there \"quoted\" back\\slash \u0001 \u00e9\u2603";
    const std::string odd_owner = "Odd \"Owner\" \u00e9";

    // A panel of a client process: its own layer and sharing state, and the process's name.
    std::optional<Json> panel = desktop.handle(
        {{"op", "panel.create"},
         {"settings", {{"content", {50, 60, 120, 40}}, {"level", 7}, {"sharing_type", 0}}}},
        caller);
    ASSERT_TRUE(panel && panel->contains("v"));
    desktop.handle({{"op", "panel.show"}, {"panel", (*panel)["v"]}}, caller);
    auto listed = desktop.handle({{"op", "cg.windows"}, {"id", 1}}, caller);
    ASSERT_TRUE(listed && (*listed)["v"].is_object());
    const Json& panel_entry = (*listed)["v"]["array"][0]["dict"];
    const std::string client_name = panel_entry.value("kCGWindowOwnerName", "");
    const Json panel_bounds = panel_entry["kCGWindowBounds"]["dict"];

    struct Case {
        const char* what;
        bool recording;
    };
    for (Case c : {Case{"titles shown", true}, Case{"titles hidden", false}}) {
        SCOPED_TRACE(c.what);
        desktop.handle({{"op", "permission"}, {"name", "screen_recording"}, {"on", c.recording}},
                       caller);
        auto title = [&](const std::string& t) { return c.recording ? t : std::string(); };
        Json expected = {
            {"array",
             {entry((*panel)["v"].get<std::uint32_t>(), 4242, client_name, "", 7, 1.0,
                    {panel_bounds["X"].get<double>(), panel_bounds["Y"].get<double>(), 120, 40}, 0),
              entry(33, 610, odd_owner, "", 3, 1.0, {0, 0, 300, 200}),
              entry(31, 610, odd_owner, title(odd_title), 0, 0.5, {10.25, -20.5, 640.125, 480}),
              entry(32, 610, odd_owner, title("Tiny"), 0, 0.0, {1e17, 3, 1e-7, 39.999}),
              entry(41, 611, "Plain", title("Doc"), 0, 1.0, {5, 6, 70, 80})}}};
        std::optional<std::string> line =
            desktop.handle_line(R"({"id":5,"op":"cg.windows"})", caller);
        ASSERT_TRUE(line);
        EXPECT_EQ(*line, answer_line(expected));
        // The in-process form is the same value.
        auto value = desktop.handle({{"id", 5}, {"op", "cg.windows"}}, caller);
        ASSERT_TRUE(value);
        EXPECT_EQ(*value, (Json{{"id", 5}, {"v", expected}}));
    }
    // The request's id comes back as it was sent, whatever its form.
    for (const char* id : {"null", "\"seven\"", "-3", "2.5"}) {
        SCOPED_TRACE(id);
        std::optional<std::string> line =
            desktop.handle_line(std::string(R"({"op":"cg.windows","id":)") + id + "}", caller);
        ASSERT_TRUE(line);
        EXPECT_TRUE(line->starts_with(std::string(R"({"id":)") + id + R"(,"v":{"array":[)"))
            << *line;
    }
}

// The window numbers of the on-screen list, front to back.
std::vector<std::uint32_t> listed_windows(sim::Desktop& desktop) {
    std::vector<std::uint32_t> numbers;
    auto listed = desktop.handle({{"op", "cg.windows"}}, sim::Caller{4242, 1});
    if (!listed || !(*listed)["v"].is_object()) return numbers;
    for (const Json& entry : (*listed)["v"]["array"])
        numbers.push_back(entry["dict"]["kCGWindowNumber"].get<std::uint32_t>());
    return numbers;
}

// However an application is hidden, its windows leave the screen (and so every picture and
// every count of on-screen windows) while it keeps running, and come back when it is shown.
TEST(WindowList, AHiddenApplicationsWindowsLeaveItUntilItIsShownAgain) {
    const Json hide_by_accessibility = {
        {"op", "ax.set"}, {"el", {611, 0}}, {"attr", "AXHidden"}, {"value", true}};
    struct Case {
        const char* how;
        bool hidden_in_scene;
        Json hide;  // the request that hides it, if any
    };
    const Case cases[] = {
        {"hidden from the start", true, nullptr},
        {"hidden by the person", false, {{"op", "hide"}, {"pid", 611}}},
        {"hidden through accessibility", false, hide_by_accessibility},
    };
    const std::vector<std::uint32_t> all = {33, 31, 32, 41};
    const std::vector<std::uint32_t> without_plain = {33, 31, 32};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        test_support::TempDir dir;
        Json described = scene();
        described["apps"][1]["hidden"] = c.hidden_in_scene;
        auto model = sim::build_scene(described, dir.path().string());
        ASSERT_TRUE(model) << model.error().render();
        sim::Desktop desktop(std::move(*model));
        if (!c.hide.is_null()) {
            EXPECT_EQ(listed_windows(desktop), all);
            auto hidden = desktop.handle(c.hide, sim::Caller{4242, 1});
            ASSERT_TRUE(hidden && hidden->contains("v")) << (hidden ? hidden->dump() : "");
        }
        EXPECT_EQ(listed_windows(desktop), without_plain);
        // Still running, with its window: only off the screen.
        auto apps = desktop.handle({{"op", "apps"}}, sim::Caller{4242, 1});
        ASSERT_TRUE(apps && (*apps)["v"].is_array());
        Json plain;
        for (const Json& app : (*apps)["v"]) {
            if (app["pid"] == 611) plain = app;
        }
        EXPECT_EQ(plain["hidden"], true);
        EXPECT_EQ(plain["windows"], Json::array({41}));

        Json show = hide_by_accessibility;
        show["value"] = false;
        desktop.handle(show, sim::Caller{4242, 1});
        EXPECT_EQ(listed_windows(desktop), all);
    }
}

}  // namespace
