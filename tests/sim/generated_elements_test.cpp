// Generated elements are the elements the template would give written out one by one: the
// same ids, tree, keys, frames, attributes, actions and behaviours, whichever way the
// builder makes the copies.
#include <gtest/gtest.h>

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
               {"on", {{"AXPress", {{{"title", "Result {n}"}}}}}}},
              {{"role", "AXStaticText"},
               {"value", "Snippet " + number + " of {n}"},
               {"attributes", {{"AXHelp", "help " + number}, {"AXCount", 3}}}},
              {{"role", "AXImage"}, {"description", "thumb " + number}, {"enabled", false}}}}};
}

void expect_same_elements(const sim::Model& a, const sim::Model& b) {
    ASSERT_EQ(a.elements.size(), b.elements.size());
    for (auto ia = a.elements.begin(), ib = b.elements.begin(); ia != a.elements.end();
         ++ia, ++ib) {
        const sim::Element& x = ia->second;
        const sim::Element& y = ib->second;
        SCOPED_TRACE("element " + std::to_string(x.id));
        EXPECT_EQ(ia->first, ib->first);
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
        for (const auto& [name, value] : x.attributes)
            EXPECT_EQ(value, y.attributes.at(name)) << name;
        ASSERT_EQ(x.on.size(), y.on.size());
        for (const auto& [trigger, effects] : x.on) EXPECT_EQ(effects, y.on.at(trigger)) << trigger;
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

}  // namespace
