// Generated elements are the elements the template would give written out one by one: the
// same ids, tree, keys, frames, attributes, actions and behaviours, whichever way the
// builder makes the copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "sim/desktop.h"
#include "sim/launch.h"
#include "sim/scene.h"
#include "support/temp_dir.h"

namespace {

using common::Json;

Json scene_with(Json elements) {
    Json window = {{"id", 5}, {"frame", {0, 0, 800, 600}}, {"elements", std::move(elements)}};
    return {{"apps", {{{"name", "A"}, {"pid", 600}, {"windows", {window}}}}}};
}

// One copy of the row as the template below describes it, for copy `n` (from 1).
Json row(int n, const std::string& number) {
    double dy = 26.0 * (n - 1);
    return {{"role", "AXGroup"},
            {"key", "row" + number},
            {"frame", {200, 230 + dy, 960, 24}},
            {"children",
             {{{"role", "AXLink"},
               {"title", "Result " + number},
               {"frame", {200, 230 + dy, 200, 24}},
               {"on", {{"AXPress", {{{"title", "Result " + number}}}}}}},
              {{"role", "AXStaticText"},
               {"value", "Snippet " + number + " of {n}"},
               {"attributes", {{"AXHelp", "help " + number}, {"AXCount", 3}}}},
              {{"role", "AXImage"}, {"description", "thumb " + number}, {"enabled", false}}}}};
}

void expect_same_element(const sim::Element& x, const sim::Element& y) {
    SCOPED_TRACE("element " + std::to_string(x.id));
    EXPECT_EQ(x.id, y.id);
    EXPECT_EQ(x.pid, y.pid);
    EXPECT_EQ(x.window, y.window);
    EXPECT_EQ(x.parent, y.parent);
    EXPECT_EQ(x.children, y.children);
    EXPECT_EQ(x.key, y.key);
    EXPECT_EQ(x.frame, y.frame);
    EXPECT_EQ(x.settable, y.settable);
    EXPECT_EQ(x.actions, y.actions);
    ASSERT_EQ(x.attributes.size(), y.attributes.size());
    for (const auto& [name, value] : x.attributes) EXPECT_EQ(value, y.attributes.at(name)) << name;
    ASSERT_EQ(x.on.size(), y.on.size());
    for (const auto& [trigger, effects] : x.on) EXPECT_EQ(effects, y.on.at(trigger)) << trigger;
}

void expect_same_elements(const sim::Model& a, const sim::Model& b) {
    ASSERT_EQ(a.elements.size(), b.elements.size());
    for (auto ia = a.elements.begin(), ib = b.elements.begin(); ia != a.elements.end();
         ++ia, ++ib) {
        EXPECT_EQ(ia->first, ib->first);
        expect_same_element(ia->second, ib->second);
    }
}

TEST(GeneratedElements, AreTheTemplateWrittenOutCopyByCopy) {
    Json tmpl = row(1, "{n}");
    tmpl["frame"] = {200, 230, 960, 24};
    tmpl["children"][0]["frame"] = {200, 230, 200, 24};
    // The texts of the written-out copies keep the number; the template's say "{n}".
    tmpl["children"][1]["value"] = "Snippet {n} of {n}";
    for (int count : {2, 7}) {
        SCOPED_TRACE(count);
        Json written = Json::array({{{"role", "AXHeading"}, {"title", "Top"}}});
        for (int n = 1; n <= count; ++n) {
            Json copy = row(n, std::to_string(n));
            copy["children"][1]["value"] =
                "Snippet " + std::to_string(n) + " of " + std::to_string(n);
            written.push_back(copy);
        }
        written.push_back({{"role", "AXButton"}, {"title", "After"}});
        Json generated =
            Json::array({{{"role", "AXHeading"}, {"title", "Top"}},
                         {{"generate", {{"count", count}, {"step", {0, 26}}, {"template", tmpl}}}},
                         {{"role", "AXButton"}, {"title", "After"}}});

        test_support::TempDir root_a("nivra-generated"), root_b("nivra-generated");
        auto from_template = sim::build_scene(scene_with(generated), root_a.path().string());
        auto written_out = sim::build_scene(scene_with(written), root_b.path().string());
        ASSERT_TRUE(from_template) << from_template.error().render();
        ASSERT_TRUE(written_out) << written_out.error().render();
        expect_same_elements(*from_template, *written_out);
        EXPECT_EQ(from_template->next_element, written_out->next_element);
    }
}

TEST(GeneratedElements, AFaultInTheTemplateIsRefusedAtItsPlace) {
    Json tmpl = {{"role", "AXGroup"},
                 {"children", {{{"role", "AXButton"}, {"value", {{"pointy", 1}}}}}}};
    Json elements = {{{"generate", {{"count", 50}, {"template", tmpl}}}}};
    test_support::TempDir root("nivra-generated");
    auto model = sim::build_scene(scene_with(elements), root.path().string());
    ASSERT_FALSE(model);
    EXPECT_TRUE(model.error().render().starts_with(
        "apps[0].windows[0].elements[0].generate.template.children[0].value: unknown value kind"))
        << model.error().render();
}

// The default scene's Browser lists 1 200 generated rows; a desktop makes them when one is
// first looked up. Every element reached by walking the trees down from the windows and menu
// bars is the one making every copy at once gives, and once walked the model holds exactly
// those elements.
TEST(GeneratedElements, CopiesMadeWhenLookedUpAreTheCopiesMadeAtOnce) {
    test_support::TempDir root_a("nivra-generated"), root_b("nivra-generated");
    auto at_once =
        sim::load_scene_text(sim::default_scene_text(), "default", root_a.path().string());
    auto looked_up = sim::load_scene_text(sim::default_scene_text(), "default",
                                          root_b.path().string(), {sim::Copies::when_looked_up});
    ASSERT_TRUE(at_once) << at_once.error().render();
    ASSERT_TRUE(looked_up) << looked_up.error().render();
    EXPECT_LT(looked_up->elements.size() + 1000, at_once->elements.size());

    std::vector<sim::ElementId> tops;
    for (const auto& [id, window] : at_once->windows) tops.push_back(window.element);
    for (const auto& [pid, app] : at_once->apps) tops.push_back(app.menu_bar);
    std::size_t walked = 0;
    for (std::vector<sim::ElementId> stack = tops; !stack.empty();) {
        const sim::ElementId id = stack.back();
        stack.pop_back();
        const sim::Element* made = at_once->element(id);
        const sim::Element* looked = looked_up->element(id);
        ASSERT_EQ(made == nullptr, looked == nullptr) << id;
        if (!made) continue;
        expect_same_element(*looked, *made);
        ++walked;
        stack.insert(stack.end(), made->children.begin(), made->children.end());
    }
    EXPECT_EQ(walked, at_once->elements.size());
    expect_same_elements(*looked_up, *at_once);
    EXPECT_TRUE(looked_up->unmade.empty());
}

// Copies looked for by their scene key are found before any is looked up: an app's focused
// element among them, an element that the fault verb names.
TEST(GeneratedElements, CopiesNotMadeYetAreFoundByTheirKeys) {
    Json rows = {{"generate", {{"count", 30}, {"step", {0, 26}}, {"template", row(1, "{n}")}}}};
    Json links = {{"generate",
                   {{"count", 40},
                    {"step", {0, 10}},
                    {"template", {{"role", "AXLink"}, {"title", "Link {n}"}}}}}};
    const Json scene = scene_with(Json::array({rows, links}));
    Json focused = scene;
    focused["apps"][0]["focused"] = "row17";
    test_support::TempDir root_a("nivra-generated"), root_b("nivra-generated"),
        root_c("nivra-generated");
    auto at_once = sim::build_scene(focused, root_a.path().string());
    auto looked_up =
        sim::build_scene(focused, root_b.path().string(), {sim::Copies::when_looked_up});
    ASSERT_TRUE(at_once) << at_once.error().render();
    ASSERT_TRUE(looked_up) << looked_up.error().render();
    ASSERT_NE(at_once->app(600)->focused_element, 0u);
    EXPECT_EQ(looked_up->app(600)->focused_element, at_once->app(600)->focused_element);
    EXPECT_LT(looked_up->elements.size(), at_once->elements.size());  // the links wait

    auto unlooked = sim::build_scene(scene, root_c.path().string(), {sim::Copies::when_looked_up});
    ASSERT_TRUE(unlooked) << unlooked.error().render();
    sim::Desktop desktop(std::move(*unlooked));
    std::optional<Json> named = desktop.handle(
        {{"id", 1}, {"op", "fault"}, {"pid", 600}, {"key", "row29"}, {"faults", Json::object()}},
        sim::Caller{1, 1});
    ASSERT_TRUE(named);
    EXPECT_EQ((*named)["v"], sim::find_key(*at_once, 600, "row29")) << named->dump();
}

// Checking a template at load opens its window and takes it away again, copies not made yet
// included: none of them turns up later.
TEST(GeneratedElements, TemplatesCheckedAtLoadLeaveNoCopiesBehind) {
    Json list = {{"frame", {0, 0, 400, 400}},
                 {"elements",
                  {{{"generate",
                     {{"count", 50}, {"template", {{"role", "AXButton"}, {"title", "B{n}"}}}}}}}}};
    Json kept = {{"role", "AXButton"}, {"title", "Kept"}};
    Json with_templates = scene_with(Json::array({kept}));
    with_templates["apps"][0]["templates"] = {{"list", list}};
    with_templates["apps"].push_back(
        {{"name", "Off"}, {"running", false}, {"windows", {list}}, {"templates", {{"l", list}}}});
    Json without = scene_with(Json::array({kept}));
    without["apps"].push_back({{"name", "Off"}, {"running", false}});
    for (sim::Copies copies : {sim::Copies::made, sim::Copies::when_looked_up}) {
        test_support::TempDir root_a("nivra-generated"), root_b("nivra-generated");
        auto checked = sim::build_scene(with_templates, root_a.path().string(), {copies});
        auto plain = sim::build_scene(without, root_b.path().string());
        ASSERT_TRUE(checked) << checked.error().render();
        ASSERT_TRUE(plain) << plain.error().render();
        checked->make_unmade();
        expect_same_elements(*checked, *plain);
        EXPECT_EQ(checked->next_element, plain->next_element);
    }
}

// What the desktop answers and what its model holds afterwards, for requests on a window whose
// copies nobody has looked at yet: the same as when every copy was made at once, and a reader
// of the model finds every one. Moving the window moves the copies; closing it or quitting
// its app leaves none of them behind.
TEST(GeneratedElements, ADesktopWithCopiesNotMadeYetAnswersAsIfAllWereMade) {
    Json rows = {{"generate", {{"count", 40}, {"step", {0, 26}}, {"template", row(1, "{n}")}}}};
    const Json scene = scene_with(Json::array({rows}));
    test_support::TempDir root("nivra-generated");
    auto reference = sim::build_scene(scene, root.path().string());
    ASSERT_TRUE(reference) << reference.error().render();
    const sim::ElementId window = reference->window(5)->element;
    const sim::ElementId row12 = sim::find_key(*reference, 600, "row12");
    const Json cases[] = {
        {{{"op", "ax.get"}, {"el", {600, window}}, {"attr", "AXTitle"}}},
        {{{"op", "ax.set"},
          {"el", {600, window}},
          {"attr", "AXPosition"},
          {"value", {{"point", {50, 70}}}}},
         {{"op", "ax.get"}, {"el", {600, row12}}, {"attr", "AXPosition"}},
         {{"op", "ax.at"}, {"el", {600, 0}}, {"x", 300}, {"y", 600}}},
        {{{"op", "ax.get"}, {"el", {600, row12 + 1}}, {"attr", "AXTitle"}},
         {{"op", "ax.get"}, {"el", {600, row12}}, {"attr", "AXChildren"}}},
        {{{"op", "close"}, {"window", 5}},
         {{"op", "ax.get"}, {"el", {600, row12}}, {"attr", "AXRole"}}},
        {{{"op", "quit"}, {"pid", 600}}},
    };
    int n = 0;
    for (const Json& requests : cases) {
        SCOPED_TRACE(requests.dump());
        auto desktop_of = [&](sim::Copies copies) -> std::unique_ptr<sim::Desktop> {
            std::string folder = (root.path() / std::to_string(++n)).string();
            std::filesystem::create_directories(folder);
            auto model = sim::build_scene(scene, folder, {copies});
            if (!model) return nullptr;
            return std::make_unique<sim::Desktop>(std::move(*model));
        };
        auto at_once = desktop_of(sim::Copies::made);
        auto looked_up = desktop_of(sim::Copies::when_looked_up);
        ASSERT_TRUE(at_once && looked_up);
        for (const Json& request : requests) {
            EXPECT_EQ(looked_up->handle(request, sim::Caller{1, 1}),
                      at_once->handle(request, sim::Caller{1, 1}))
                << request.dump();
        }
        sim::Model made = at_once->read([](const sim::Model& m) { return m; });
        sim::Model looked = looked_up->read([](const sim::Model& m) { return m; });
        expect_same_elements(looked, made);
    }
}

}  // namespace
