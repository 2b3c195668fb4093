#include "sim/tools/open_arguments.h"

#include <gtest/gtest.h>

namespace sim::tools {
namespace {

using Kind = OpenRequest::Kind;

TEST(OpenArguments, BundleIdentifiersAndUrls) {
    struct Case {
        std::vector<std::string> arguments;
        Kind kind;
        const char* target;
    };
    const Case cases[] = {
        {{"-b", "com.example.app"}, Kind::application, "com.example.app"},
        {{"-b", "-n"}, Kind::application, "-n"},  // the value after -b is taken as is
        {{"x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"},
         Kind::url,
         "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"},
        {{"https://example.com"}, Kind::url, "https://example.com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        auto request = parse_open_arguments(c.arguments);
        ASSERT_TRUE(request.has_value()) << request.error().render();
        EXPECT_EQ(request->kind, c.kind);
        EXPECT_EQ(request->target, c.target);
    }
}

TEST(OpenArguments, RefusesWhatItCannotDo) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{}, "expected one URL or -b BUNDLE_ID"},
        {{"-b"}, "-b needs a bundle identifier"},
        {{"-b", "a", "-b", "b"}, "-b given twice"},
        {{"-n", "-b", "a"}, "unsupported option -n"},
        {{"-b", "a", "file.txt"}, "opening files with an application is not supported"},
        {{"a:b", "c:d"}, "expected one URL or -b BUNDLE_ID"},
        {{"notes.txt"}, "The file notes.txt does not exist."},
        {{"1abc:x"}, "The file 1abc:x does not exist."},
        {{":x"}, "The file :x does not exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto request = parse_open_arguments(c.arguments);
        ASSERT_FALSE(request.has_value());
        EXPECT_EQ(request.error().render(), c.message);
    }
}

}  // namespace
}  // namespace sim::tools
