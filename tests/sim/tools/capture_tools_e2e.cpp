// The stand-in screencapture and sips, run as the helper runs them, against a desktop
// served from a small scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "computer/ffi/image.h"
#include "imaging/jpeg.h"
#include "sim/tools/file_io.h"
#include "support/run_program.h"
#include "support/served_desktop.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using imaging::PixelSize;
using test_support::bin;
using test_support::run_program;

class CaptureTools : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return (dir_.path() / name).string(); }

    test_support::RunResult screencapture(const std::string& window, const std::string& file) {
        std::vector<std::string> argv = {bin("screencapture"), "-x", "-o", "-t", "jpg"};
        if (!window.empty()) argv.push_back("-l" + window);
        argv.push_back(file);
        return run_program(argv);
    }

    static PixelSize size_of(const std::string& file) {
        return imaging::jpeg_header_size(sim::tools::read_whole_file(file).value()).value();
    }

    test_support::ServedDesktop desktop_{"capture_scene.json"};
    test_support::TempDir dir_{"capture-tools"};
};

TEST_F(CaptureTools, OneWindowAtTheBackingScale) {
    const auto run = screencapture("31", path("w.jpg"));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(size_of(path("w.jpg")), (PixelSize{1600, 1000}));
    const auto picture =
        imaging::decode_jpeg(sim::tools::read_whole_file(path("w.jpg")).value()).value();
    // The checked box at (231..245, 175..189) in points shows the accent colour beside its mark.
    const auto box = picture.at((243 - 100) * 2, (186 - 100) * 2);
    EXPECT_GT(box.b, 180);
    EXPECT_LT(box.r, 80);
    // Half points round to whole pixels: 640.5 × 360.5 points are 1281 × 721 pixels.
    ASSERT_EQ(screencapture("32", path("odd.jpg")).exit_code, 0);
    EXPECT_EQ(size_of(path("odd.jpg")), (PixelSize{1281, 721}));
    // Without -l: the whole screen.
    ASSERT_EQ(screencapture("", path("screen.jpg")).exit_code, 0);
    EXPECT_EQ(size_of(path("screen.jpg")), (PixelSize{2880, 1800}));
}

TEST_F(CaptureTools, NoFileForWindowsThatAreNotOnScreen) {
    for (const std::string window : {"33", "9999"}) {
        SCOPED_TRACE(window);
        const auto run = screencapture(window, path("none.jpg"));
        EXPECT_NE(run.exit_code, 0);
        EXPECT_EQ(run.err, "could not create image from window " + window + "\n");
        EXPECT_FALSE(fs::exists(path("none.jpg")));
    }
    EXPECT_TRUE(fs::is_empty(dir_.path())) << "no temporary file left behind";
    test_support::RunOptions no_desktop;
    no_desktop.env["KOV_SIM_SOCKET"] = "";
    const auto without_desktop =
        run_program({bin("screencapture"), "-x", "-t", "jpg", "-l31", path("w.jpg")}, no_desktop);
    EXPECT_NE(without_desktop.exit_code, 0);
    EXPECT_NE(without_desktop.err.find("KOV_SIM_SOCKET"), std::string::npos);
    EXPECT_FALSE(fs::exists(path("w.jpg")));
}

TEST_F(CaptureTools, SipsShrinksToTheLongerSideAndReencodes) {
    ASSERT_EQ(screencapture("31", path("w.jpg")).exit_code, 0);
    ASSERT_EQ(screencapture("32", path("odd.jpg")).exit_code, 0);
    struct Row {
        std::string input;
        PixelSize expected;
    };
    for (const Row& row : {Row{"w.jpg", {1280, 800}}, Row{"odd.jpg", {1280, 720}}}) {
        SCOPED_TRACE(row.input);
        const std::string out = path("resized-" + row.input);
        const auto run = run_program({bin("sips"), "-s", "format", "jpeg", "-s", "formatOptions",
                                      "70", "-Z", "1280", path(row.input), "--out", out});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.out, path(row.input) + "\n  " + out + "\n");
        EXPECT_EQ(size_of(out), row.expected);
    }
    // Not a picture: an error and no output.
    std::ofstream(path("fake.jpg")) << "\x89PNG\r\n\x1a\n not really";
    const auto bad = run_program({bin("sips"), "-s", "format", "jpeg", "-Z", "1280",
                                  path("fake.jpg"), "--out", path("fake-out.jpg")});
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_EQ(bad.err, "Error: " + path("fake.jpg") + ": not a picture sips can read\n");
    EXPECT_FALSE(fs::exists(path("fake-out.jpg")));
    const auto nowhere = run_program({bin("sips"), "-s", "format", "jpeg", "-Z", "1280",
                                      path("w.jpg"), "--out", path("missing/dir/out.jpg")});
    EXPECT_EQ(nowhere.exit_code, 1);
    EXPECT_NE(nowhere.err.find("No such file or directory"), std::string::npos);
}

// The person (or a test) can switch off the desktop's thumbnailing, so the helper falls back
// to sips; switched on again, the in-process path works.
TEST_F(CaptureTools, DesktopSwitchesTheInProcessThumbnailOff) {
    ASSERT_EQ(screencapture("31", path("w.jpg")).exit_code, 0);
    const auto bytes = sim::tools::read_whole_file(path("w.jpg")).value();
    const auto source = computer::ffi::image_source_from_data(bytes);
    ASSERT_TRUE(source);
    EXPECT_TRUE(computer::ffi::create_thumbnail(*source, 1280.0));
    EXPECT_EQ(desktop_.verb({{"op", "image_library"}, {"thumbnails", false}}),
              (common::Json{{"thumbnails", false}}));
    EXPECT_FALSE(computer::ffi::create_thumbnail(*source, 1280.0));
    EXPECT_EQ(desktop_.log_of("image_library").size(), 1u);
    desktop_.verb({{"op", "image_library"}, {"thumbnails", true}});
    const auto thumb = computer::ffi::create_thumbnail(*source, 1280.0);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->width, 1280);
    EXPECT_EQ(desktop_.control({{"op", "image_library"}, {"thumbnails", "no"}}).value("error", ""),
              "bad request: \"thumbnails\" must be a boolean");
}

}  // namespace
