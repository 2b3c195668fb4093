/*
 * Runs the window capture, and the step that adds its picture to a JSON result, against shell
 * scripts in place of screencapture and sips. The fixture keeps the scripts, the source pictures
 * and the capture directories under one temporary root and points ScreenshotSetup at them. A test
 * writes its pictures and scripts first and then captures. The scripts log their arguments, which
 * shows how a tool was called and whether it ran, and an empty tmp folder afterwards shows that
 * the capture cleaned up.
 */
#include "computer/mac/screenshot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/base64.h"
#include "common/json.h"
#include "computer/ffi/image.h"
#include "support/files.h"
#include "support/pictures.h"
#include "support/stand_in_tools.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using computer::mac::capture_window_jpeg;
using computer::mac::JpegSize;
using computer::mac::Rect;
using computer::mac::screenshot_step;
using computer::mac::ScreenshotSetup;
using test_support::Bytes;
using test_support::platform_jpeg;
using test_support::undecodable_jpeg;

// Fixed permission answers, as plain functions whose addresses fit the function pointer in the
// StepWarnings cases.
bool allowed() {
    return true;
}
bool not_allowed() {
    return false;
}

class ScreenshotTest : public testing::Test {
  protected:
    // Sets the tool paths but writes no scripts, so a tool is missing until a test makes it;
    // ToolsThatCannotStart depends on this.
    void SetUp() override {
        fs::create_directories(root_ / "tmp");
        fs::create_directories(root_ / "files");
        setup_.screencapture_path = (root_ / "screencapture").string();
        setup_.sips_path = (root_ / "sips").string();
        setup_.temporary_directory = (root_ / "tmp").string();
        setup_.screen_capture_allowed = &allowed;
    }

    fs::path file(const std::string& name) const { return root_ / "files" / name; }
    void write_file(const std::string& name, const Bytes& bytes) const {
        test_support::write_file(file(name), bytes);
    }
    // A stand-in tool: a shell script that logs its arguments and then runs `body`
    // ($OUT is the last path argument of screencapture, the one after --out for sips).
    void tool(const std::string& name, const std::string& body) const {
        // The log is overwritten on each run, so it holds one argument per line from the latest
        // call only. The body comes last and so decides the exit status.
        test_support::write_tool_script(
            root_ / name,
            "printf '%s\\n' \"$@\" > '" + (root_ / (name + ".args")).string() + "'\n" + body);
    }
    // `then` is shell code run after the copy, for tests that need output on stderr or a certain
    // exit status.
    void screencapture_copies(const std::string& name, const std::string& then = "") const {
        tool("screencapture", "cp '" + file(name).string() + "' \"$OUT\"\n" + then);
    }
    // A tool that has not run has no log, and LargePicturesAreShrunkInProcess expects that to read
    // as an empty string.
    std::string arguments_of(const std::string& name) const {
        return test_support::read_file(root_ / (name + ".args"));
    }
    // SetUp leaves tmp empty, so any entry in it was left by a capture.
    bool capture_directories_left() const { return !fs::is_empty(root_ / "tmp"); }

    test_support::TempDir dir_{"capture-screenshot-test"};
    // Initialised from dir_, which must stay declared above it because members are built in
    // declaration order.
    const fs::path& root_ = dir_.path();
    ScreenshotSetup setup_;
};

TEST_F(ScreenshotTest, SmallPictureIsPassedThroughByteForByte) {
    // 1280 is the limit for the longer side and is itself allowed, in either orientation; the 10 x
    // 10 picture shows that small ones are not enlarged.
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}, std::pair{10, 10}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const Bytes jpeg = platform_jpeg(w, h);
        write_file("w.jpg", jpeg);
        screencapture_copies("w.jpg");
        auto got = capture_window_jpeg(42, setup_);
        ASSERT_TRUE(got) << got.error().render();
        EXPECT_EQ(got->bytes, jpeg);
        EXPECT_EQ(got->size, (JpegSize{std::uint32_t(w), std::uint32_t(h)}));
    }
    EXPECT_FALSE(capture_directories_left());
}

TEST_F(ScreenshotTest, ScreencaptureGetsItsArguments) {
    write_file("w.jpg", platform_jpeg(16, 16));
    screencapture_copies("w.jpg");
    ASSERT_TRUE(capture_window_jpeg(4711, setup_));
    const std::string args = arguments_of("screencapture");
    // With one argument per line, -l4711 proves that the window id is joined to its flag. The path
    // is checked only at its two ends, as the directory name between them is random.
    const std::string prefix = "-x\n-o\n-t\njpg\n-l4711\n" + (root_ / "tmp").string() + "/kov-cu-";
    EXPECT_TRUE(args.starts_with(prefix)) << args;
    EXPECT_TRUE(args.ends_with("/w.jpg\n")) << args;
}

TEST_F(ScreenshotTest, LargePicturesAreShrunkInProcess) {
    struct Case {
        int w, h;
        JpegSize expected;
    };
    // The longer side becomes 1280 and the other is rounded to the nearest pixel: 720 * 1280 /
    // 1281 is 719.4, giving 719, and 999 * 1280 / 2001 is 639.04, giving 639.
    const Case cases[] = {
        {1600, 1000, {1280, 800}},
        {1281, 720, {1280, 719}},
        {1000, 1601, {800, 1280}},  // 799.5003 rounds up
        {2001, 999, {1280, 639}},   // not a multiple of an eighth of 1280
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        write_file("w.jpg", platform_jpeg(c.w, c.h));
        screencapture_copies("w.jpg");
        // This sips writes nothing, so falling back to it would fail the capture and not go
        // unnoticed.
        tool("sips", "exit 1");
        auto got = capture_window_jpeg(1, setup_);
        ASSERT_TRUE(got) << got.error().render();
        EXPECT_EQ(got->size, c.expected);
        // Reads the size from the bytes again, so the reported size cannot differ from the picture
        // returned.
        EXPECT_EQ(computer::mac::jpeg_size(got->bytes), c.expected);
        EXPECT_EQ(arguments_of("sips"), "");  // sips never ran
    }
    EXPECT_FALSE(capture_directories_left());
}

TEST_F(ScreenshotTest, SipsShrinksWhatTheLibraryCannot) {
    // The header gives a size over the limit but the picture cannot be decoded, which leaves sips
    // as the only way to shrink it.
    write_file("w.jpg", undecodable_jpeg(2000, 1000));
    write_file("small.jpg", platform_jpeg(1280, 640));
    screencapture_copies("w.jpg");
    // The script does no resizing; it puts a ready 1280 x 640 picture at the path after --out.
    tool("sips", "cp '" + file("small.jpg").string() + "' \"$OUT\"");
    auto got = capture_window_jpeg(1, setup_);
    ASSERT_TRUE(got) << got.error().render();
    EXPECT_EQ(got->size, (JpegSize{1280, 640}));
    const std::string args = arguments_of("sips");
    const std::string dir = args.substr(args.find((root_ / "tmp").string()));
    EXPECT_TRUE(args.starts_with("-s\nformat\njpeg\n-s\nformatOptions\n70\n-Z\n1280\n")) << args;
    EXPECT_NE(args.find("/w.jpg\n--out\n"), std::string::npos) << args;
    EXPECT_TRUE(args.ends_with("/w-resized.jpg\n")) << args;
    EXPECT_FALSE(capture_directories_left());
}

TEST_F(ScreenshotTest, FailuresAndTheirMessages) {
    write_file("w.jpg", platform_jpeg(64, 64));
    write_file("big.jpg", undecodable_jpeg(1600, 1000));
    write_file("png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H'});
    write_file("empty", {});
    // `screencapture` and `sips` are script bodies, and `error` is the whole message expected. An
    // empty body only logs the arguments.
    struct Case {
        const char* name;
        std::string screencapture;
        std::string sips;
        std::string error;
    };
    // Too large and undecodable, so the cases that use it get past screencapture and fail at the
    // sips step.
    const std::string copy_big = "cp '" + file("big.jpg").string() + "' \"$OUT\"";
    // A missing output file is a failure even with exit status 0, and the message then carries the
    // tool's stderr with outer whitespace trimmed. The byte \377 is not valid UTF-8 and becomes
    // U+FFFD, written here as EF BF BD. The directory case prints nothing, so its message ends
    // after the colon. A file that exists but is no JPEG gets a different message depending on
    // which tool wrote it.
    const Case cases[] = {
        {"nothing written, failing",
         "printf '  could not create image from window \\n\\n' >&2; exit 1", "",
         "screencapture failed: could not create image from window"},
        {"nothing written, succeeding", "echo quiet >&2; exit 0", "",
         "screencapture failed: quiet"},
        {"stderr not UTF-8", "printf 'bad \\377 byte' >&2", "",
         "screencapture failed: bad \xEF\xBF\xBD byte"},
        {"a directory instead of a file", "mkdir \"$OUT\"", "", "screencapture failed: "},
        {"png", "cp '" + file("png").string() + "' \"$OUT\"", "", "unreadable screenshot"},
        {"empty file", "cp '" + file("empty").string() + "' \"$OUT\"", "", "unreadable screenshot"},
        {"sips writes nothing", copy_big, "echo ' sips: cannot convert ' >&2; exit 0",
         "converting the screenshot failed: sips: cannot convert"},
        {"sips writes a png", copy_big, "cp '" + file("png").string() + "' \"$OUT\"",
         "unreadable jpeg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tool("screencapture", c.screencapture);
        tool("sips", c.sips);
        auto got = capture_window_jpeg(7, setup_);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error().render(), c.error);
        // Checked in every round, so a failed capture must remove its directory too, even with a
        // nested directory in it.
        EXPECT_FALSE(capture_directories_left());
    }
}

TEST_F(ScreenshotTest, WrittenPictureCountsWhateverTheExitStatus) {
    write_file("w.jpg", platform_jpeg(32, 16));
    // The copy is complete before the script exits with 3, so the picture must win over both the
    // status and the stderr text.
    screencapture_copies("w.jpg", "echo oops >&2; exit 3");
    auto got = capture_window_jpeg(7, setup_);
    ASSERT_TRUE(got) << got.error().render();
    EXPECT_EQ(got->size, (JpegSize{32, 16}));
}

TEST_F(ScreenshotTest, ToolsThatCannotStart) {
    write_file("big.jpg", undecodable_jpeg(1600, 1000));
    // No script exists yet, so the launch itself fails and the message names the tool with the
    // system error, without the word "failed".
    auto got = capture_window_jpeg(7, setup_);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().render(), "screencapture: No such file or directory (os error 2)");

    // Now screencapture works and delivers a picture that needs sips, which is the tool still
    // missing.
    screencapture_copies("big.jpg");
    got = capture_window_jpeg(7, setup_);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().render(), "sips: No such file or directory (os error 2)");
    EXPECT_FALSE(capture_directories_left());
}

TEST_F(ScreenshotTest, StepAddsThePictureAndItsScale) {
    const Bytes jpeg = platform_jpeg(1200, 800);
    write_file("w.jpg", jpeg);
    screencapture_copies("w.jpg");
    common::Json result = common::Json::object();
    // The picture is 1200 wide and the window 1800, so the scale is 2/3. The outcome keeps it
    // unrounded, while the JSON shows 0.667.
    const auto outcome = screenshot_step(result, Rect{0, 0, 1800, 1200}, 9, setup_);
    EXPECT_TRUE(outcome.taken);
    EXPECT_DOUBLE_EQ(outcome.scale, 2.0 / 3.0);
    EXPECT_EQ(common::to_json(result["screenshot"]),
              R"({"height":800,"scale":0.667,"width":1200})");
    EXPECT_EQ(result["images"].size(), 1u);
    EXPECT_EQ(result["images"][0]["mime_type"], "image/jpeg");
    EXPECT_EQ(result["images"][0]["data"], common::base64_encode(jpeg));
    EXPECT_FALSE(result.contains("warnings"));

    // A window narrower than a point divides by one.
    result = common::Json::object();
    // The width 0.5 is raised to 1, so the scale is 1200 / 1 and not 2400.
    EXPECT_EQ(screenshot_step(result, Rect{0, 0, 0.5, 10}, 9, setup_).scale, 1200.0);
    EXPECT_EQ(common::to_json(result["screenshot"]["scale"]), "1200.0");
}

TEST_F(ScreenshotTest, StepWarnings) {
    // No picture of this name is written, so cp fails, leaves no output and puts its complaint on
    // stderr.
    screencapture_copies("missing");
    struct Case {
        const char* name;
        bool (*allowed)();
        std::optional<Rect> frame;
        std::optional<std::uint32_t> id;
        std::string warning;
    };
    // Only the last case gets as far as running the tool, and only its warning contains "failed",
    // which the loop uses to tell the cases apart.
    const Case cases[] = {
        {"no permission", &not_allowed, Rect{0, 0, 10, 10}, 1,
         "permission_missing: screen_recording. No screenshot; grant Screen Recording "
         "(computer.permissions {request: true})."},
        {"no frame", &allowed, std::nullopt, 1, "no screenshot: the window has no id"},
        {"no id", &allowed, Rect{0, 0, 10, 10}, std::nullopt,
         "no screenshot: the window has no id"},
        {"nothing captured", &allowed, Rect{0, 0, 10, 10}, 1,
         "no screenshot: screencapture failed: cp: cannot stat '" + file("missing").string() +
             "': No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setup_.screen_capture_allowed = c.allowed;
        // Clears the log of an earlier round so that its presence speaks for this one; removing a
        // file that is not there is no error.
        fs::remove(root_ / "screencapture.args");
        common::Json result = common::Json::object();
        EXPECT_FALSE(screenshot_step(result, c.frame, c.id, setup_).taken);
        // Comparing the whole object shows that a step without a picture adds the warning and no
        // other key.
        EXPECT_EQ(common::to_json(result),
                  common::to_json(common::Json{{"warnings", {c.warning}}}));
        // Only a real attempt runs the tool.
        EXPECT_EQ(fs::exists(root_ / "screencapture.args"),
                  c.warning.find("failed") != std::string::npos);
    }
    EXPECT_FALSE(capture_directories_left());
}

TEST_F(ScreenshotTest, DirectoryThatCannotBeMade) {
    std::ofstream(root_ / "plain") << "x";
    // A plain file cannot hold a capture directory. The script and picture are good, so the
    // warning can only come from making the directory.
    setup_.temporary_directory = (root_ / "plain").string();
    write_file("w.jpg", platform_jpeg(8, 8));
    screencapture_copies("w.jpg");
    common::Json result = common::Json::object();
    EXPECT_FALSE(screenshot_step(result, Rect{0, 0, 10, 10}, 1, setup_).taken);
    EXPECT_EQ(result["warnings"][0], "no screenshot: Not a directory (os error 20)");
}

}  // namespace
