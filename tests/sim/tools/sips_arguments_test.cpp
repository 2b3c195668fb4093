#include "sim/tools/sips_arguments.h"

#include <gtest/gtest.h>

namespace {

using sim::tools::parse_sips_arguments;

TEST(SipsArguments, ReadsTheConversion) {
    const auto request =
        parse_sips_arguments({"-s", "format", "jpeg", "-s", "formatOptions", "70", "-Z", "1280",
                              "/t/w.jpg", "--out", "/t/w-resized.jpg"});
    ASSERT_TRUE(request) << request.error().render();
    EXPECT_EQ(request->input, "/t/w.jpg");
    EXPECT_EQ(request->output, "/t/w-resized.jpg");
    EXPECT_EQ(request->quality, 70);
    EXPECT_EQ(request->max_side, 1280);
    EXPECT_FALSE(request->width);

    const auto in_place =
        parse_sips_arguments({"-s", "formatOptions", "best", "-z", "300", "400", "p.jpg"});
    ASSERT_TRUE(in_place);
    EXPECT_EQ(in_place->output, "p.jpg");
    EXPECT_EQ(in_place->quality, 100);
    EXPECT_EQ(in_place->height, 300);
    EXPECT_EQ(in_place->width, 400);
}

TEST(SipsArguments, RefusesWhatItCannotDo) {
    struct Row {
        std::vector<std::string> arguments;
        std::string error;
    };
    const Row rows[] = {
        {{"-s", "format", "png", "a.jpg"}, "unsupported format png"},
        {{"-s", "formatOptions", "101", "a.jpg"}, "invalid formatOptions 101"},
        {{"-s", "formatOptions", "0", "a.jpg"}, "invalid formatOptions 0"},
        {{"-s", "dpiWidth", "72", "a.jpg"}, "unsupported property dpiWidth"},
        {{"-Z", "0", "a.jpg"}, "invalid size 0"},
        {{"-Z", "99999", "a.jpg"}, "invalid size 99999"},
        {{"-Z", "12x", "a.jpg"}, "invalid size 12x"},
        {{"-z", "10", "a.jpg"}, "invalid size 10 a.jpg"},
        {{"-z", "10"}, "-z needs a value"},
        {{"-s", "format"}, "-s format needs a value"},
        {{"a.jpg", "--out"}, "--out needs a value"},
        {{"-Z", "100"}, "expected one input file"},
        {{"-Z", "100", "a.jpg", "b.jpg"}, "expected one input file"},
        {{"--rotate", "90", "a.jpg"}, "unsupported option --rotate"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        const auto request = parse_sips_arguments(row.arguments);
        ASSERT_FALSE(request);
        EXPECT_EQ(request.error().render(), row.error);
    }
}

}  // namespace
