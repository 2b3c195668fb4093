/*
 * Checks that file_stem and file_extension split a path's last component at its last dot and keep
 * its letter case.
 */
#include "computer/mac/apps_bundle_path.h"

#include <gtest/gtest.h>

namespace computer::mac {
namespace {

TEST(FileStemAndExtension, FollowTheLastComponent) {
    struct Case {
        const char* path;
        const char* stem;
        // Nullopt means there is no extension, while an empty one means the name ends in a dot. A
        // dot that starts the name, as in ".app", begins no extension.
        std::optional<std::string_view> extension;
    };
    const Case cases[] = {
        {"/Applications/Safari.app", "Safari", "app"},
        {"Calculator.APP", "Calculator", "APP"},
        {"/x/My.Tool.app", "My.Tool", "app"},
        {"/x/.app", ".app", std::nullopt},
        {"/x/Plain", "Plain", std::nullopt},
        {"/x/trailing.", "trailing", ""},
        {"/x/", "", std::nullopt},
        {"..", "..", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(file_stem(c.path), c.stem);
        EXPECT_EQ(file_extension(c.path), c.extension);
    }
}

}  // namespace
}  // namespace computer::mac
