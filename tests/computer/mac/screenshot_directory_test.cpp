/*
 * Exercises the temporary directory a capture writes into: its random name, its owner-only mode,
 * its removal with the owning object, and the error when it cannot be made. Everything happens
 * below a temporary folder of the test's own. The inner scopes matter, because leaving them
 * destroys the owner and the checks after them look at what is left on disk.
 */
#include "computer/mac/screenshot_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using computer::mac::ScreenshotDirectory;

class ScreenshotDirectoryTest : public testing::Test {
  protected:
    test_support::TempDir dir_{"capture-dir-test"};
    fs::path root_ = dir_.path() / "root";  // made by each test that needs it
};

TEST_F(ScreenshotDirectoryTest, NameIsAVersion4UuidInHex) {
    const auto well_formed = [](const std::string& name) {
        // 39 characters are the 7 of the prefix plus 32 hex digits, a UUID without its dashes.
        if (name.size() != 39 || !name.starts_with("kov-cu-")) return false;
        const std::string hex = name.substr(7);
        if (hex.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
        // Version 4, RFC 4122 variant.
        return hex[12] == '4' && std::string("89ab").find(hex[16]) != std::string::npos;
    };
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string name = computer::mac::fresh_screenshot_directory_name();
        EXPECT_TRUE(well_formed(name)) << name;
        seen.insert(name);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST_F(ScreenshotDirectoryTest, PrivateToItsOwnerAndRemovedWithItsFiles) {
    fs::path made;
    {
        // Neither root nor the two levels below it exist yet, so success shows that missing
        // parents are made too.
        auto dir = ScreenshotDirectory::create_in(root_ / "missing" / "parents");
        ASSERT_TRUE(dir) << dir.error().render();
        made = dir->path();
        struct stat info {};
        ASSERT_EQ(::stat(made.c_str(), &info), 0);
        // The mask drops the file type but keeps setuid, setgid and sticky, so none of these may
        // be set either.
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        std::ofstream(made / "w.jpg") << "picture";
        fs::create_directory(made / "nested");
        std::ofstream(made / "nested" / "x") << "x";
        // Ownership passes to `moved`, which is destroyed before `dir` at the closing brace.
        auto moved = std::move(*dir);
        EXPECT_EQ(moved.path(), made);
    }
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(fs::exists(made.parent_path()));
}

TEST_F(ScreenshotDirectoryTest, FailureIsTheSystemError) {
    fs::create_directories(root_);
    std::ofstream(root_ / "file") << "not a directory";
    auto dir = ScreenshotDirectory::create_in(root_ / "file");
    ASSERT_FALSE(dir);
    EXPECT_NE(dir.error().render().find("(os error "), std::string::npos) << dir.error().render();
}

TEST_F(ScreenshotDirectoryTest, UsesTmpdir) {
    fs::create_directories(root_);
    ::setenv("TMPDIR", root_.c_str(), 1);
    {
        // TMPDIR is cleared before the assertion, since a failing ASSERT returns at once and would
        // leave it set for later tests.
        auto dir = ScreenshotDirectory::create();
        ::unsetenv("TMPDIR");
        ASSERT_TRUE(dir);
        EXPECT_EQ(dir->path().parent_path(), root_);
    }
    EXPECT_TRUE(fs::is_empty(root_));
}

}  // namespace
