// The label's language follows the desktop's language setting from one call to the next.
#include <gtest/gtest.h>

#include "common/json.h"
#include "computer/ui/activity_label.h"
#include "support/scenes.h"
#include "support/served_desktop.h"

namespace computer::ui {
namespace {

class LanguageFromDesktop : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(desktop_.ready()) << desktop_.error(); }

    // The person changes the system's preferred languages.
    void set_languages(const common::Json& tags) {
        const common::Json answer =
            desktop_.control({{"id", 1}, {"op", "language"}, {"tags", tags}});
        ASSERT_TRUE(answer.is_object());
        ASSERT_FALSE(answer.contains("error")) << answer.dump();
    }

    test_support::ServedDesktop desktop_{test_support::default_scene(),
                                         test_support::Reach::in_process};
};

TEST_F(LanguageFromDesktop, EveryCallReadsTheCurrentSetting) {
    const common::Json no_args = common::Json::object();
    set_languages({"zh-Hant-TW", "en-US"});
    EXPECT_TRUE(is_chinese());
    EXPECT_EQ(activity_label("computer_click", "Save", no_args), "点击「Save」");

    set_languages({"en-GB", "zh-Hans-CN"});
    EXPECT_FALSE(is_chinese());
    EXPECT_EQ(activity_label("computer_click", "Save", no_args), "Clicking “Save”");

    set_languages(common::Json::array());
    EXPECT_FALSE(is_chinese());
    EXPECT_EQ(activity_label("computer_wait", std::nullopt, no_args), "Waiting");

    set_languages({"zh"});
    EXPECT_EQ(activity_label("computer_wait", std::nullopt, no_args), "等待页面加载");
}

}  // namespace
}  // namespace computer::ui
