#include "sim/tools/screencapture_arguments.h"

#include <gtest/gtest.h>

namespace {

using sim::tools::parse_screencapture_arguments;

TEST(ScreencaptureArguments, ReadsTheWindowFormsAndTheFile) {
    struct Row {
        std::vector<std::string> arguments;
        std::optional<std::uint32_t> window;
        std::string file;
    };
    const Row rows[] = {
        {{"-x", "-o", "-t", "jpg", "-l4101", "/tmp/d/w.jpg"}, 4101, "/tmp/d/w.jpg"},
        {{"-x", "-tjpeg", "-l", "7", "w.jpg"}, 7, "w.jpg"},
        {{"-x", "-t", "jpg", "screen.jpg"}, std::nullopt, "screen.jpg"},
        {{"-l4294967295", "-t", "jpg", "max.jpg"}, 4294967295u, "max.jpg"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.back());
        const auto request = parse_screencapture_arguments(row.arguments);
        ASSERT_TRUE(request) << request.error().render();
        EXPECT_EQ(request->window, row.window);
        EXPECT_EQ(request->file, row.file);
    }
}

TEST(ScreencaptureArguments, RefusesWhatItCannotDo) {
    struct Row {
        std::vector<std::string> arguments;
        std::string error;
    };
    const Row rows[] = {
        {{"-x", "-l42", "w.png"}, "only JPEG is supported: pass -t jpg"},
        {{"-t", "png", "-l42", "w.png"}, "only JPEG is supported: pass -t jpg"},
        {{"-t", "jpg", "-l42"}, "expected one output file"},
        {{"-t", "jpg", "-l42", "a.jpg", "b.jpg"}, "expected one output file"},
        {{"-t", "jpg", "-lfoo", "a.jpg"}, "invalid window id foo"},
        {{"-t", "jpg", "-l0", "a.jpg"}, "invalid window id 0"},
        {{"-t", "jpg", "-l4294967296", "a.jpg"}, "invalid window id 4294967296"},
        {{"-t", "jpg", "-l-5", "a.jpg"}, "invalid window id -5"},
        {{"-t", "jpg", "a.jpg", "-l"}, "option -l needs a value"},
        {{"-t", "jpg", "-R0,0,10,10", "a.jpg"}, "unsupported option -R0,0,10,10"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        const auto request = parse_screencapture_arguments(row.arguments);
        ASSERT_FALSE(request);
        EXPECT_EQ(request.error().render(), row.error);
    }
}

}  // namespace
