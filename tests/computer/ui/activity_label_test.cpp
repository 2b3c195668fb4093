#include "computer/ui/activity_label.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "common/json.h"
#include "common/utf8.h"

namespace computer::ui {
namespace {

using common::Json;

common::Json args(std::string_view json) {
    return common::parse_json(json).value();
}

TEST(ActivityLabel, EveryToolInBothLanguages) {
    struct Case {
        const char* tool;
        std::optional<std::string> description;
        const char* args;
        std::optional<std::string> english;
        std::optional<std::string> chinese;
    };
    const std::optional<std::string> none;
    const Case cases[] = {
        {"computer_get_state", none, "{}", "Looking at the window", "查看窗口"},
        {"computer_open_app", none, R"({"app":"Safari"})", "Opening", "打开"},
        {"computer_click", "Save", "{}", "Clicking “Save”", "点击「Save」"},
        {"computer_click", none, R"({"x":1,"y":2})", "Clicking", "点击"},
        {"computer_click", "", "{}", "Clicking “”", "点击「」"},
        {"computer_type", none, R"({"text":"hello"})", "Typing “hello”", "输入「hello」"},
        {"computer_type", "Name", R"({"text":""})", "Typing “”", "输入「」"},
        {"computer_type", none, R"({"text":5})", "Typing", "输入文字"},
        {"computer_type", none, "{}", "Typing", "输入文字"},
        {"computer_key", none, R"({"keys":"cmd+s"})", "Pressing cmd+s", "按 cmd+s"},
        {"computer_key", none, R"({"key":"return"})", "Pressing return", "按 return"},
        {"computer_key", none, R"({"keys":"cmd+a","key":"b"})", "Pressing cmd+a", "按 cmd+a"},
        {"computer_key", none, R"({"keys":7,"key":"b"})", "Pressing ", "按 "},
        {"computer_key", none, R"({"keys":null})", "Pressing ", "按 "},
        {"computer_key", none, "{}", "Pressing ", "按 "},
        {"computer_key", none, R"({"keys":"a very long key string indeed, far beyond twenty"})",
         "Pressing a very long key string indeed, far beyond twenty",
         "按 a very long key string indeed, far beyond twenty"},
        {"computer_scroll", "List", "{}", "Scrolling", "滚动"},
        {"computer_drag", none, "{}", "Dragging", "拖动"},
        {"computer_wait", none, "{}", "Waiting", "等待页面加载"},
        {"computer_action", "Row 3", "{}", "Using “Row 3”", "操作「Row 3」"},
        {"computer_action", none, "{}", "Using “”", "操作「」"},
        {"computer_set_value", "Volume", "{}", "Setting “Volume”", "设置「Volume」"},
        {"computer_set_value", none, "{}", "Setting “”", "设置「」"},
        {"computer_steps", none, "{}", none, none},
        {"computer_unknown", "x", "{}", none, none},
        {"Computer_click", "x", "{}", none, none},
        {"", none, "{}", none, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.args);
        const Json a = args(c.args);
        EXPECT_EQ(activity_label(c.tool, c.description, a, false), c.english);
        EXPECT_EQ(activity_label(c.tool, c.description, a, true), c.chinese);
    }
}

TEST(ActivityLabel, ArgumentsThatAreNotAnObject) {
    EXPECT_EQ(activity_label("computer_type", std::nullopt, Json::array(), false), "Typing");
    EXPECT_EQ(activity_label("computer_key", std::nullopt, Json(), false), "Pressing ");
}

TEST(ActivityLabel, TypedTextIsShortenedByCharacters) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const std::string twenty = "abcdefghijklmnopqrst";
    std::string chinese21;
    for (int i = 0; i < 21; ++i) chinese21 += "字";
    std::string chinese19;
    for (int i = 0; i < 19; ++i) chinese19 += "字";
    const Case cases[] = {
        {twenty, twenty},
        {fmt::format("{}u", twenty), "abcdefghijklmnopqrs…"},
        {twenty.substr(0, 19), twenty.substr(0, 19)},
        {chinese21, fmt::format("{}…", chinese19)},
        {chinese21.substr(0, 20 * 3), chinese21.substr(0, 20 * 3)},
        // Emoji are four bytes each: 21 of them still count as 21 characters.
        {std::string(21, 'x').replace(0, 1, "😀"), "😀xxxxxxxxxxxxxxxxxx…"},
        {"", ""},
        // A combining mark is its own character.
        {fmt::format("{}\xCC\x81z", std::string(19, 'e')),
         fmt::format("{}…", std::string(19, 'e'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shorten_typed_text(c.text), c.shown);
        const Json a = {{"text", c.text}};
        EXPECT_EQ(activity_label("computer_type", std::nullopt, a, false),
                  "Typing “" + c.shown + "”");
        EXPECT_EQ(activity_label("computer_type", std::nullopt, a, true),
                  "输入「" + c.shown + "」");
    }
    // The result is 20 characters long whenever it was shortened.
    EXPECT_EQ(common::scalar_count(shorten_typed_text(chinese21)), 20u);
}

TEST(ActivityLabel, HugeAndBrokenTextsGiveATextNotACrash) {
    const std::string big(1 << 20, 'a');
    EXPECT_EQ(shorten_typed_text(big), fmt::format("{}…", std::string(19, 'a')));
    const std::string broken = "ab\xFF\xC3";
    EXPECT_EQ(shorten_typed_text(broken), "ab\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Language, ChineseOnlyWhenFirstPreferredLanguageIsChinese) {
    struct Case {
        std::vector<std::string> languages;
        bool chinese;
    };
    const Case cases[] = {
        {{"zh-Hant-TW"}, true},
        {{"zh-Hans-CN", "en-US"}, true},
        {{"zh"}, true},
        {{"en-US", "zh-Hans-CN"}, false},
        {{}, false},
        {{"ZH-Hans"}, false},  // compared byte for byte
        {{"z"}, false},
        {{""}, false},
        {{"ja-JP"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languages.empty() ? "(empty)" : c.languages.front());
        EXPECT_EQ(is_chinese(c.languages), c.chinese);
    }
}

}  // namespace
}  // namespace computer::ui
