// Where the simulated Mac keeps its applications: the bundle of a process's executable and the
// folders of installed applications.
#include "platform/sim/app_bundles.h"

#include <gtest/gtest.h>

#include "common/utf8.h"
#include "computer/mac/apps_bundle_path.h"
#include "support/text_vectors.h"

namespace platform::sim {
namespace {

TEST(BundlePathOfExecutable, TakesTheInnermostBundle) {
    struct Case {
        const char* executable;
        std::optional<std::string_view> bundle;
    };
    const Case cases[] = {
        {"/Applications/Safari.app/Contents/MacOS/Safari", "/Applications/Safari.app"},
        {"/Applications/Outer.app/Contents/Frameworks/Inner.app/Contents/MacOS/Inner",
         "/Applications/Outer.app/Contents/Frameworks/Inner.app"},
        // ".app/Contents/" anywhere beats a later bare ".app/".
        {"/Applications/Outer.app/Contents/Helpers/Tool.app/tool", "/Applications/Outer.app"},
        {"/opt/Thing.app/thing", "/opt/Thing.app"},
        {"/opt/A.app/b.app/c", "/opt/A.app/b.app"},
        {"/usr/local/bin/tool", std::nullopt},
        {"/opt/Thing.application/Contents/MacOS/x", std::nullopt},
        {"/opt/Thing.app", std::nullopt},  // no slash after it: not inside a bundle
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable);
        EXPECT_EQ(bundle_path_of_executable(c.executable), c.bundle);
    }
}

TEST(BundlePathOfExecutable, KeepsReplacementCharactersOfALossyPath) {
    // Process paths are decoded with replacement before the bundle is looked for.
    for (const auto& row : test_support::load_text_vectors("lossy.tsv")) {
        SCOPED_TRACE("lossy.tsv line " + std::to_string(row.line));
        std::string bytes;
        for (std::size_t i = 0; i + 1 < row.input.size(); i += 2) {
            bytes.push_back(static_cast<char>(std::stoi(row.input.substr(i, 2), nullptr, 16)));
        }
        const std::string path =
            common::decode_lossy("/Applications/" + bytes + ".app/Contents/MacOS/x");
        auto bundle = bundle_path_of_executable(path);
        ASSERT_TRUE(bundle.has_value());
        EXPECT_EQ(*bundle, "/Applications/" + row.expected + ".app");
        EXPECT_EQ(computer::mac::file_stem(*bundle), row.expected);
    }
}

TEST(ApplicationFolders, FiveFoldersWithTheHomeFolderLast) {
    EXPECT_EQ(application_folders(std::string("/Users/ana")),
              (std::vector<std::string>{"/Applications", "/Applications/Utilities",
                                        "/System/Applications", "/System/Applications/Utilities",
                                        "/Users/ana/Applications"}));
    EXPECT_EQ(application_folders(std::nullopt).back(), "Applications");
}

}  // namespace
}  // namespace platform::sim
