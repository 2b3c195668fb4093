// Scenes' generated menus, the standard Edit menu and element faults: what they build, and
// the place and reason of a faulty description.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "sim/scene.h"

namespace {

using common::Json;

// Each test has a fresh root folder on disk, since building a scene writes the app's bundle there.
class SceneMenus : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place with a unique ending, so it needs a writable
        // buffer, and `pattern` holds the real folder name only after the call.
        std::string pattern = ::testing::TempDir() + "nivra-scene-menus-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        root = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // One app with one 500 by 500 window carries the parts under test. Faults in `menus` are
    // therefore placed under apps[0].menu_bar and those in `elements` under
    // apps[0].windows[0].elements.
    common::Result<sim::Model> build(const Json& menus, const Json& elements = Json::array()) {
        Json app = {{"name", "A"},
                    {"bundle_id", "a.b"},
                    {"menu_bar", menus},
                    {"windows", {{{"frame", {0, 0, 500, 500}}, {"elements", elements}}}}};
        return sim::build_scene(Json{{"apps", {app}}}, root);
    }
    // The titles of a menu's items, in order.
    static std::vector<std::string> titles(const sim::Model& m, sim::ElementId menu) {
        std::vector<std::string> out;
        // Items without a title are kept as empty strings, so positions in the result match
        // positions in the menu's children.
        for (sim::ElementId item : m.element(menu)->children)
            out.push_back(m.element(item)->text("AXTitle"));
        return out;
    }
    // The menu of the menu bar's item `index` (0 is the application menu).
    static sim::ElementId menu_of(const sim::Model& m, std::size_t index) {
        const sim::Element* bar = m.element(m.apps.begin()->second.menu_bar);
        return m.element(bar->children.at(index))->children.at(0);
    }

    std::string root;
};

TEST_F(SceneMenus, GeneratedItemsAreNumberedSideBySideOrNested) {
    // Without "nested" the three copies become siblings, and {n} counts from 1.
    Json flat = {{"generate", {{"count", 3}, {"template", {{"title", "Item {n}"}}}}}};
    // With "nested" the eight copies form a chain, each inside the one before, and the template's
    // "items" appear once, below level 8.
    Json deep = {
        {"generate",
         {{"count", 8},
          {"nested", true},
          {"template",
           {{"title", "Level {n}"}, {"items", {{{"title", "Bottom"}, {"shortcut", "cmd+j"}}}}}}}}};
    common::Result<sim::Model> m =
        build({{{"title", "File"}, {"items", {{{"title", "First"}}, flat}}},
               {{"title", "Deep"}, {"items", {deep}}}});
    ASSERT_TRUE(m) << m.error().render();
    EXPECT_EQ(titles(*m, menu_of(*m, 1)),
              (std::vector<std::string>{"First", "Item 1", "Item 2", "Item 3"}));
    // Each level's submenu holds the next level; the template's own items end the chain.
    sim::ElementId menu = menu_of(*m, 2);
    // `menu` starts as the menu that holds "Level 1" and moves one submenu down per round, so
    // after the eighth round it is the submenu of "Level 8".
    for (int level = 1; level <= 8; ++level) {
        // This must stop the test on a mismatch, because the next line takes the first child
        // without checking that there is one.
        ASSERT_EQ(titles(*m, menu), (std::vector<std::string>{"Level " + std::to_string(level)}));
        menu = m->element(m->element(menu)->children[0])->children.at(0);
    }
    EXPECT_EQ(titles(*m, menu), (std::vector<std::string>{"Bottom"}));
    // The shortcut was written with a small j but is stored as a capital.
    EXPECT_EQ(m->element(m->element(menu)->children[0])->text("AXMenuItemCmdChar"), "J");
}

TEST_F(SceneMenus, TheEditCommandsComeBeforeTheMenusOwnItems) {
    common::Result<sim::Model> m =
        build({{{"title", "Edit"}, {"edit_commands", true}, {"items", {{{"title", "Find"}}}}}});
    ASSERT_TRUE(m) << m.error().render();
    // The empty title between Undo and Cut is an entry of its own and counts as a position: Undo
    // is 0, the empty one 1, Cut 2, Copy 3, Paste 4, Select All 5, and the menu's own Find comes
    // last at 6.
    EXPECT_EQ(titles(*m, menu_of(*m, 1)),
              (std::vector<std::string>{"Undo", "", "Cut", "Copy", "Paste", "Select All", "Find"}));
    const sim::Element* select_all = m->element(m->element(menu_of(*m, 1))->children[5]);
    EXPECT_EQ(select_all->text("AXMenuItemCmdChar"), "A");
    // The command works through the same effect list that a scene can write under "on", here with
    // a single edit effect.
    EXPECT_EQ(select_all->on.at("AXPress"), Json::parse(R"([{"edit": "select_all"}])"));
}

TEST_F(SceneMenus, AnElementsFaultsAreRead) {
    common::Result<sim::Model> m =
        build(Json::array(),
              {{{"role", "AXButton"},
                {"faults",
                 {{"error", -25204}, {"calls", {"act"}}, {"times", 2}, {"inert_actions", true}}}}});
    ASSERT_TRUE(m) << m.error().render();
    // Points into the model's elements, so it is valid only while `m` lives; it stays null if no
    // button was built, which the assertion after the loop catches.
    const sim::ElementFaults* faults = nullptr;
    for (const auto& [id, e] : m->elements)
        if (e.role() == "AXButton") faults = &e.faults;
    ASSERT_NE(faults, nullptr);
    EXPECT_EQ(faults->error, -25204);
    // The comparator is part of the set's type, so the expected set has to name it as well for the
    // two to compare.
    EXPECT_EQ(faults->calls, (std::set<std::string, std::less<>>{"act"}));
    EXPECT_EQ(faults->times, 2);
    EXPECT_TRUE(faults->inert_actions);
    // This key was left out of the description, so it keeps its default.
    EXPECT_FALSE(faults->vanish_on_perform);
}

TEST_F(SceneMenus, FaultyDescriptionsAreRefusedWithTheirPlace) {
    struct Case {
        Json menus;
        Json elements;
        std::string message;
    };
    // Each case leaves either the menus or the elements empty, so the refusal can come only from
    // the other. A fault in a template is placed at generate.template, not at one of the copies
    // made from it. The limits are tried just outside: a count of -1 where 0 is the least, and
    // times of 0 where 1 is the least.
    const std::vector<Case> cases = {
        {{{{"title", "F"},
           {"items", {{{"generate", {{"count", -1}, {"template", {{"title", "x"}}}}}}}}}},
         Json::array(),
         "apps[0].menu_bar[0].items[0].generate.count: expected an integer 0 … 100000"},
        {{{{"title", "F"}, {"items", {{{"generate", {{"count", 2}}}}}}}},
         Json::array(),
         "apps[0].menu_bar[0].items[0].generate.template: expected a menu item"},
        {{{{"title", "F"},
           {"items",
            {{{"generate",
               {{"count", 2}, {"template", {{"title", "x"}, {"shortcut", "cmd+"}}}}}}}}}},
         Json::array(),
         "apps[0].menu_bar[0].items[0].generate.template.shortcut: expected modifiers"},
        {{{{"title", "F"}, {"edit_commands", "yes"}}},
         Json::array(),
         "apps[0].menu_bar[0].edit_commands: expected"},
        {Json::array(),
         {{{"role", "AXButton"}, {"faults", {{"times", 0}}}}},
         "apps[0].windows[0].elements[0].faults: times: expected an integer ≥ 1"},
        {Json::array(),
         {{{"role", "AXButton"}, {"faults", {{"calls", "act"}}}}},
         "apps[0].windows[0].elements[0].faults: calls: expected an array of call names"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        common::Result<sim::Model> m = build(c.menus, c.elements);
        ASSERT_FALSE(m);
        EXPECT_TRUE(m.error().render().starts_with(c.message)) << m.error().render();
    }
}

}  // namespace
