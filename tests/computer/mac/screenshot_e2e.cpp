// Screenshots through the real helper: the desktop's stand-in `screencapture` draws the
// window, the helper shrinks or passes the picture through and reports its scale; and
// stand-in tools of the test's own show what becomes of odd pictures.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "common/base64.h"
#include "computer/ffi/image.h"
#include "support/desktop_and_helper.h"
#include "support/pictures.h"
#include "support/stand_in_tools.h"

namespace {

using common::Json;
using test_support::base64_bytes;
using test_support::Bytes;
using test_support::DesktopAndHelper;
using test_support::Scratch;

// The picture of a state, checked to be one decodable JPEG of the size the state gives.
Bytes picture_of(const Json& state) {
    EXPECT_TRUE(state.contains("images")) << state.dump().substr(0, 400);
    if (!state.contains("images")) return {};
    EXPECT_EQ(state["images"].size(), 1u);
    EXPECT_EQ(state["images"][0]["mime_type"], "image/jpeg");
    const Bytes jpeg = base64_bytes(state["images"][0]["data"].get<std::string>());
    const auto size = computer::ffi::decoded_pixel_size(jpeg);
    EXPECT_TRUE(size.has_value());
    if (size) {
        EXPECT_EQ(size->width, state["screenshot"]["width"]);
        EXPECT_EQ(size->height, state["screenshot"]["height"]);
    }
    return jpeg;
}

TEST(ScreenshotE2e, ShrunkOrPassedThroughAtBackingScaleTwo) {
    DesktopAndHelper desktop("shots.json");
    ASSERT_TRUE(desktop.ready());
    struct Case {
        std::uint32_t window;
        const char* screenshot;
    };
    const Case cases[] = {
        {7001, R"({"height":800,"scale":1.6,"width":1280})"},  // 1600 x 1000 shrunk
        {7002, R"({"height":720,"scale":2.0,"width":1280})"},  // 1280 x 720 as captured
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const Json state = desktop.get_state({{"app", "Shots"}, {"window", c.window}});
        ASSERT_TRUE(state.is_object()) << state;
        EXPECT_EQ(common::to_json(state["screenshot"]), c.screenshot);
        EXPECT_FALSE(state.contains("warnings"));
        const Bytes jpeg = picture_of(state);
        EXPECT_FALSE(jpeg.empty());
    }
    EXPECT_TRUE(desktop.scratch().left_capture_dirs().empty());
}

TEST(ScreenshotE2e, SipsShrinksWhenTheImageLibraryCannot) {
    DesktopAndHelper desktop("shots.json");
    ASSERT_TRUE(desktop.ready());
    // With the image library making no thumbnails, only sips can give the shrunk picture.
    ASSERT_TRUE(desktop.try_verb({{"op", "image_library"}, {"thumbnails", false}}));
    const Json state = desktop.get_state({{"app", "Shots"}, {"window", 7001}});
    ASSERT_TRUE(state.is_object()) << state;
    EXPECT_EQ(common::to_json(state["screenshot"]), R"({"height":800,"scale":1.6,"width":1280})");
    picture_of(state);
    EXPECT_TRUE(desktop.scratch().left_capture_dirs().empty());
}

TEST(ScreenshotE2e, ShrunkAtBackingScaleOne) {
    DesktopAndHelper desktop("shots_1x.json");
    ASSERT_TRUE(desktop.ready());
    struct Case {
        std::uint32_t window;
        const char* screenshot;
    };
    const Case cases[] = {
        {7101, R"({"height":719,"scale":0.999,"width":1280})"},  // 1281 x 720: one too wide
        {7102, R"({"height":720,"scale":0.667,"width":1280})"},  // a 2/3 shrink
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const Json state = desktop.get_state({{"app", "Shots1x"}, {"window", c.window}});
        ASSERT_TRUE(state.is_object()) << state;
        EXPECT_EQ(common::to_json(state["screenshot"]), c.screenshot);
        picture_of(state);
    }
    EXPECT_TRUE(desktop.scratch().left_capture_dirs().empty());
}

TEST(ScreenshotE2e, WarningsInsteadOfAPicture) {
    DesktopAndHelper desktop("shots.json");
    ASSERT_TRUE(desktop.ready());
    // A minimised window is not on screen: the tool writes nothing and says why.
    Json state = desktop.get_state({{"app", "Shots"}, {"window", 7003}});
    ASSERT_TRUE(state.is_object()) << state;
    ASSERT_EQ(state["warnings"].size(), 1u);
    const std::string warning = state["warnings"][0];
    EXPECT_TRUE(warning.starts_with("no screenshot: screencapture failed: ")) << warning;
    EXPECT_NE(warning.find("7003"), std::string::npos) << warning;
    EXPECT_FALSE(state.contains("screenshot"));
    EXPECT_FALSE(state.contains("images"));
    EXPECT_TRUE(desktop.scratch().left_capture_dirs().empty());

    // Without Screen Recording only the warning, and no capture folder is ever made.
    std::filesystem::remove_all(desktop.scratch().helper_tmp());
    ASSERT_TRUE(
        desktop.try_verb({{"op", "permission"}, {"name", "screen_recording"}, {"on", false}}));
    state = desktop.get_state({{"app", "Shots"}});
    ASSERT_TRUE(state.is_object()) << state;
    EXPECT_EQ(common::to_json(state["warnings"]),
              R"(["permission_missing: screen_recording. No screenshot; grant Screen Recording )"
              R"((computer.permissions {request: true})."])");
    EXPECT_FALSE(state.contains("screenshot"));
    EXPECT_FALSE(std::filesystem::exists(desktop.scratch().helper_tmp()));
}

TEST(ScreenshotE2e, PicturesTheToolWroteAsTheyAre) {
    test_support::StandInTools tools;
    const Bytes with_app1 =
        test_support::with_app1(test_support::flat_platform_jpeg(320, 200, 0x80), 5000, 'E');
    tools.write("app1.jpg", with_app1);
    tools.write("shot.png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D,
                             'I',  'H', 'D', 'R', 0,    0,    1,    0x40, 0, 0, 0, 0xC8});
    DesktopAndHelper desktop("shots.json", {{"KOV_SIM_TOOLS_DIR", tools.dir()}});
    ASSERT_TRUE(desktop.ready());

    tools.screencapture_copies("app1.jpg");
    Json state = desktop.get_state({{"app", "Shots"}, {"window", 7002}});
    ASSERT_TRUE(state.is_object()) << state;
    // Within the limit: the bytes as written, the size from the frame after the APP1 segment.
    EXPECT_EQ(common::to_json(state["screenshot"]), R"({"height":200,"scale":0.5,"width":320})");
    EXPECT_EQ(state["images"][0]["data"], common::base64_encode(with_app1));

    tools.screencapture_copies("shot.png");
    state = desktop.get_state({{"app", "Shots"}, {"window", 7002}});
    EXPECT_EQ(common::to_json(state["warnings"]), R"(["no screenshot: unreadable screenshot"])");

    // No tool at all.
    std::filesystem::remove(tools.dir() + "/screencapture");
    state = desktop.get_state({{"app", "Shots"}, {"window", 7002}});
    EXPECT_EQ(common::to_json(state["warnings"]),
              R"j(["no screenshot: screencapture: No such file or directory (os error 2)"])j");
    EXPECT_TRUE(desktop.scratch().left_capture_dirs().empty());
}

TEST(ScreenshotE2e, EmbeddedDefaultDesktopShowsTheBrowser) {
    // Without KOV_SIM_SOCKET the helper brings up the default desktop of a new user.
    Scratch scratch;
    std::filesystem::create_directories(scratch.helper_tmp());  // the desktop's folder goes there
    ::unsetenv("KOV_SIM_SOCKET");
    test_support::Program helper({test_support::bin("nivra-screen-helper"), "__computer"},
                                 scratch.environment(""));
    helper.write_line(
        R"({"id":1,"op":"tool","tool":"computer_get_state","session":"p","args":{"app":"Browser"}})");
    const auto line = helper.read_line();
    ASSERT_TRUE(line.has_value());
    const auto response = common::parse_json(*line);
    ASSERT_TRUE(response && (*response)["ok"] == true) << *line;
    const Json& state = (*response)["result"];
    EXPECT_EQ(state["window"]["title"], "Example Domain");
    EXPECT_TRUE(state["tree"].get<std::string>().starts_with("window \"Example Domain\" [1]\n"));
    EXPECT_EQ(state["screenshot"]["width"], 1280);
    EXPECT_FALSE(picture_of(state).empty());
    helper.finish();
    for (const std::string& name : scratch.left_capture_dirs()) {
        EXPECT_FALSE(name.starts_with("kov-cu-")) << name;
    }
}

}  // namespace
