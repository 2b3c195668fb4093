#include "computer/mac/walk.h"

#include <gtest/gtest.h>

#include <string>

#include "computer/mac/memory_tree.h"

namespace {

namespace ffi = computer::ffi;
using computer::mac::walk_tree;
using computer::mac::WalkAttribute;
using test_support::memory_walk_context;
using test_support::MemoryTree;
using test_support::NodeSetup;
using test_support::Rect;

const Rect kWindowFrame{100, 100, 800, 600};

NodeSetup window(std::string title = "Doc") {
    return {.role = "AXWindow", .title = std::move(title), .frame = kWindowFrame};
}
NodeSetup role(std::string r) {
    return {.role = std::move(r)};
}
NodeSetup titled(std::string r, std::string title) {
    return {.role = std::move(r), .title = std::move(title)};
}

struct Walked {
    std::string text;
    std::size_t elements = 0;
    bool truncated = false;
    std::uint64_t visited = 0;
};

Walked walk(MemoryTree& tree, int root = 0, std::uint64_t max_elements = 1500,
            std::optional<Rect> window_frame = kWindowFrame, ffi::Cf focused = {}) {
    auto context = memory_walk_context(tree, max_elements, window_frame);
    context.focused = std::move(focused);
    walk_tree(context, tree.element(root), 0, 0);
    return {context.text, context.elems.size(), context.truncated, context.visited};
}

TEST(Walk, UntitledGroupPassesItsChildrenThroughAtItsIndent) {
    MemoryTree tree;
    const int w = tree.add(-1, window());
    const int toolbar = tree.add(w, role("AXToolbar"));
    tree.add(toolbar, role("AXButton"));
    tree.add(toolbar, role("AXButton"));
    const int group = tree.add(w, role("AXGroup"));
    tree.add(group, {.role = "AXTextField", .value = ffi::make_cf_string("")});
    const Walked out = walk(tree);
    EXPECT_EQ(out.text,
              "window \"Doc\" [1]\n"
              "  toolbar [2]\n"
              "    button [3]\n"
              "    button [4]\n"
              "  textfield value=\"\" [5]\n");
    EXPECT_EQ(out.elements, 5u);
    EXPECT_FALSE(out.truncated);
    EXPECT_EQ(out.visited, 6u);
}

TEST(Walk, WhichElementsGetALine) {
    struct Case {
        const char* name;
        NodeSetup setup;
        bool listed;
    };
    const Case cases[] = {
        {"group with a description", {.role = "AXGroup", .description = "Sidebar"}, true},
        {"group with a blank description", {.role = "AXGroup", .description = " \t "}, false},
        {"static text with a value",
         {.role = "AXStaticText", .value = ffi::make_cf_string("Total: 5")},
         true},
        {"static text with an empty value",
         {.role = "AXStaticText", .value = ffi::make_cf_string("")},
         false},
        {"static text with only a title", {.role = "AXStaticText", .title = "Total"}, false},
        {"image with a description", {.role = "AXImage", .description = "logo"}, true},
        {"bare image", role("AXImage"), false},
        {"bare cell", role("AXCell"), false},
        {"bare list", role("AXList"), true},
        {"bare web area", role("AXWebArea"), true},
        {"role compared exactly", role("axbutton"), false},
        {"no role but a title", {.title = "Foo"}, true},
        {"button with an empty frame",
         {.role = "AXButton", .title = "OK", .frame = Rect{150, 150, 0, 20}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryTree tree;
        const int w = tree.add(-1, window());
        tree.add(w, c.setup);
        EXPECT_EQ(walk(tree).elements, c.listed ? 2u : 1u);
    }
}

TEST(Walk, ElementsOfAnEmptyFrameAreWalkedAtItsIndent) {
    MemoryTree tree;
    const int w = tree.add(-1, window());
    const int flat = tree.add(w, {.role = "AXButton", .frame = Rect{120, 120, 0, 20}});
    tree.add(flat, titled("AXButton", "Inside"));
    EXPECT_EQ(walk(tree).text, "window \"Doc\" [1]\n  button \"Inside\" [2]\n");
}

TEST(Walk, WhateverLiesOutsideTheWindowIsDroppedWithItsSubtree) {
    MemoryTree tree;
    const int w = tree.add(-1, window());
    const int table = tree.add(w, role("AXTable"));
    // The window spans y 100 ... 700.
    const int below = tree.add(table, {.role = "AXRow", .frame = Rect{100, 700, 800, 20}});
    tree.add(below, {.role = "AXCell", .title = "Gone", .frame = Rect{100, 400, 50, 20}});
    const int edge = tree.add(table, {.role = "AXRow", .frame = Rect{100, 699, 800, 20}});
    tree.add(edge, titled("AXCell", "Kept"));
    // No size: nothing to compare, so it stays.
    tree.add(table, titled("AXCell", "Unplaced"));
    const Walked out = walk(tree);
    EXPECT_EQ(out.text,
              "window \"Doc\" [1]\n"
              "  table [2]\n"
              "    row [3]\n"
              "      cell \"Kept\" [4]\n"
              "    cell \"Unplaced\" [5]\n");

    // Without a window frame nothing is dropped.
    EXPECT_EQ(walk(tree, 0, 1500, std::nullopt).elements, 7u);
}

TEST(Walk, DepthLimitCutsBelowSixty) {
    for (int groups : {59, 60}) {
        SCOPED_TRACE(groups);
        MemoryTree tree;
        int parent = tree.add(-1, window());
        for (int i = 0; i < groups; ++i) parent = tree.add(parent, role("AXGroup"));
        tree.add(parent, titled("AXButton", "Deep"));
        const Walked out = walk(tree);
        EXPECT_EQ(out.elements, groups == 59 ? 2u : 1u);
        EXPECT_EQ(out.truncated, groups == 60);
        // 59 groups: the window, the groups and the button; 60: the button is not fetched.
        EXPECT_EQ(tree.fetches(), 61);
    }
}

TEST(Walk, DepthCutDoesNotStopTheSiblings) {
    MemoryTree tree;
    int parent = tree.add(-1, window());
    const int top = parent;
    for (int i = 0; i < 60; ++i) parent = tree.add(parent, role("AXGroup"));
    tree.add(parent, role("AXButton"));
    tree.add(top, titled("AXButton", "After"));
    const Walked out = walk(tree);
    EXPECT_TRUE(out.truncated);
    EXPECT_EQ(out.text, "window \"Doc\" [1]\n  button \"After\" [2]\n");
}

TEST(Walk, ElementLimitStopsTheWalk) {
    MemoryTree tree;
    const int w = tree.add(-1, window());
    for (int i = 0; i < 80; ++i) tree.add(w, titled("AXButton", "B" + std::to_string(i)));
    const Walked out = walk(tree, 0, 50);
    EXPECT_EQ(out.elements, 50u);
    EXPECT_TRUE(out.truncated);
    EXPECT_TRUE(out.text.ends_with("button \"B48\" [50]\n")) << out.text;
    // The 51st candidate is fetched, finds no room and ends the walk.
    EXPECT_EQ(tree.fetches(), 51);
}

TEST(Walk, MaxElementsIsClamped) {
    EXPECT_EQ(computer::mac::clamp_max_elements(10), 50u);
    EXPECT_EQ(computer::mac::clamp_max_elements(100000), 5000u);
    EXPECT_EQ(computer::mac::clamp_max_elements(1500), 1500u);
}

TEST(Walk, TextLimitStopsNewLines) {
    MemoryTree tree;
    const int w = tree.add(-1, window());
    const std::string long_title(190, 'x');
    for (int i = 0; i < 600; ++i) tree.add(w, titled("AXButton", long_title));
    const Walked out = walk(tree, 0, 5000);
    EXPECT_TRUE(out.truncated);
    EXPECT_GT(out.text.size(), computer::mac::kWalkTextLimit);
    // The line that crossed the limit is the last one.
    const std::size_t last_line = out.text.rfind('\n', out.text.size() - 2) + 1;
    EXPECT_LE(last_line, computer::mac::kWalkTextLimit);
    EXPECT_LT(out.elements, 600u);
}

TEST(Walk, VisitLimitAndCyclesEndTheWalk) {
    MemoryTree tree;
    const int w = tree.add(-1, window());
    for (int i = 0; i < 25000; ++i) tree.add(w, role("AXGroup"));
    Walked out = walk(tree);
    EXPECT_EQ(out.visited, 20000u);
    EXPECT_EQ(tree.fetches(), 20000);
    EXPECT_TRUE(out.truncated);

    MemoryTree cyclic;
    const int top = cyclic.add(-1, window());
    const int inner = cyclic.add(top, titled("AXButton", "Loop"));
    cyclic.link(inner, top);
    out = walk(cyclic);
    EXPECT_TRUE(out.truncated);
    EXPECT_EQ(out.visited, 61u);
    EXPECT_EQ(out.elements, 61u);
}

TEST(Walk, DestroyedElementLeavesNoTrace) {
    MemoryTree tree;
    const int w = tree.add(-1, window());
    const int gone = tree.add(w, titled("AXButton", "Gone"));
    tree.add(gone, titled("AXButton", "Child of gone"));
    tree.add(w, titled("AXButton", "Next"));
    tree.destroy(gone);
    const Walked out = walk(tree);
    EXPECT_EQ(out.text, "window \"Doc\" [1]\n  button \"Next\" [2]\n");
    EXPECT_FALSE(out.truncated);
}

TEST(Walk, OnlyTheApplicationsFocusedElementIsFocused) {
    MemoryTree tree;
    const int w = tree.add(-1, window());
    tree.add(w, {.role = "AXTextField", .title = "A", .focused = true});
    const int b = tree.add(w, {.role = "AXTextField", .title = "B", .focused = true});
    tree.add(w, {.role = "AXTextField", .title = "C", .focused = false});
    EXPECT_EQ(walk(tree, 0, 1500, kWindowFrame, tree.equal_element(b)).text,
              "window \"Doc\" [1]\n"
              "  textfield \"A\" [2]\n"
              "  textfield \"B\" focused [3]\n"
              "  textfield \"C\" [4]\n");
    // Without a focused element nothing is focused.
    EXPECT_EQ(walk(tree).text.find("focused"), std::string::npos);
}

TEST(Walk, ValuesOfEveryType) {
    struct Case {
        const char* name;
        ffi::Cf value;
        const char* line;
    };
    const Case cases[] = {
        {"whole number", ffi::make_cf_double(1.0), "slider value=\"1\" [2]\n"},
        {"fraction", ffi::make_cf_double(0.25), "slider value=\"0.25\" [2]\n"},
        {"integer", ffi::make_cf_integer(-7), "slider value=\"-7\" [2]\n"},
        {"point", ffi::make_ax_point({1, 2}), "slider [2]\n"},
        {"boolean", ffi::make_cf_bool(true), "slider [2]\n"},
        {"array", ffi::make_cf_array({}), "slider [2]\n"},
        {"not UTF-8", ffi::make_cf_string("\xff\xfe"), "slider [2]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryTree tree;
        const int w = tree.add(-1, window());
        tree.add(w, {.role = "AXSlider", .value = c.value});
        const Walked out = walk(tree);
        EXPECT_EQ(out.text.substr(out.text.find('\n') + 3), c.line);
    }
}

TEST(Walk, AttributesOfUnexpectedTypesAreAbsent) {
    MemoryTree tree;
    const int w = tree.add(-1, window());
    tree.add(w, {.role = "AXButton",
                 .raw = {{WalkAttribute::title, ffi::make_cf_integer(5)},
                         {WalkAttribute::enabled, ffi::make_cf_string("no")},
                         {WalkAttribute::selected, ffi::make_cf_integer(1)},
                         {WalkAttribute::position, ffi::make_ax_size({1, 1})},
                         {WalkAttribute::size, ffi::make_ax_size({0, 0})},
                         {WalkAttribute::children, ffi::make_cf_string("kids")},
                         {WalkAttribute::role, ffi::make_cf_string("AXButton")}}});
    const int odd = tree.add(w, {.raw = {{WalkAttribute::role, ffi::make_cf_integer(3)},
                                         {WalkAttribute::title, ffi::make_cf_string("\xc3")}}});
    tree.add(odd, titled("AXButton", "Under odd"));
    EXPECT_EQ(walk(tree).text,
              "window \"Doc\" [1]\n"
              "  button [2]\n"
              "  button \"Under odd\" [3]\n");
}

TEST(Walk, NumberedElementsKeepTheirFramesAndElements) {
    MemoryTree tree;
    const int w = tree.add(-1, window());
    const int b = tree.add(w, {.role = "AXButton", .frame = Rect{110, 120, 30, 40}});
    auto context = memory_walk_context(tree, 1500, kWindowFrame);
    walk_tree(context, tree.element(w), 0, 0);
    ASSERT_EQ(context.elems.size(), 2u);
    EXPECT_EQ(context.elems[0].frame, kWindowFrame);
    EXPECT_EQ(context.elems[1].frame, (Rect{110, 120, 30, 40}));
    EXPECT_TRUE(ffi::cf_equal(context.elems[1].element.get(), tree.element(b).get()));
}

}  // namespace
