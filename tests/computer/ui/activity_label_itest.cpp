// The label's language follows the desktop's language setting from one call to the next.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/json.h"
#include "computer/ui/activity_label.h"
#include "platform/sim/in_process_desktop.h"
#include "sim/desktop.h"

namespace computer::ui {
namespace {

namespace fs = std::filesystem;

class LanguageFromDesktop : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "label-itest-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        const fs::path scene = fs::path(NIVRA_SOURCE_DIR) / "sim" / "scenes" / "default.json";
        auto desktop = ::sim::Desktop::from_scene(scene.string(), root_.string());
        ASSERT_TRUE(desktop.has_value()) << desktop.error().render();
        desktop_ = std::move(*desktop);
        platform::sim::use_in_process_desktop(desktop_.get());
    }
    void TearDown() override {
        platform::sim::use_in_process_desktop(nullptr);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // The person changes the system's preferred languages.
    void set_languages(const common::Json& tags) {
        auto answer = desktop_->handle({{"id", 1}, {"op", "language"}, {"tags", tags}},
                                       ::sim::Caller{::getpid(), 1});
        ASSERT_TRUE(answer.has_value());
        ASSERT_FALSE(answer->contains("error")) << answer->dump();
    }

    fs::path root_;
    std::unique_ptr<::sim::Desktop> desktop_;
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
