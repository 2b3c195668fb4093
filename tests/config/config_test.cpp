#include "config/home.h"
#include "config/private_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/files.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using test_support::read_file;
using test_support::TempDir;

std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ConfigHome, FollowsKovHomeThenTheHomeDirectory) {
    ::setenv("KOV_HOME", "/tmp/x", 1);
    EXPECT_EQ(config::home(), fs::path("/tmp/x"));
    ::setenv("KOV_HOME", "", 1);
    EXPECT_EQ(config::home(), fs::path(""));
    ::setenv("KOV_HOME", " spaced ", 1);
    EXPECT_EQ(config::home(), fs::path(" spaced "));
    ::unsetenv("KOV_HOME");
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(config::home(), fs::path("/home/someone/.kov"));
}

TEST(TemporarySibling, ReplacesOrAddsTheExtension) {
    EXPECT_EQ(config::temporary_sibling("/d/computer-stops.json", 4242),
              fs::path("/d/computer-stops.tmp4242"));
    EXPECT_EQ(config::temporary_sibling("/d/stops", 7), fs::path("/d/stops.tmp7"));
}

TEST(WritePrivate, LeavesOnlyTheTargetWithOwnerOnlyMode) {
    TempDir dir;
    fs::path target = dir.path() / "a.json";
    ASSERT_TRUE(config::write_private(target, "first"));
    ASSERT_TRUE(config::write_private(target, "second, longer"));
    EXPECT_EQ(read_file(target), "second, longer");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"a.json"});
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(WritePrivate, ReusesALeftoverTemporaryFile) {
    TempDir dir;
    fs::path target = dir.path() / "stops";
    fs::path temp = config::temporary_sibling(target, ::getpid());
    std::ofstream(temp) << "a much longer leftover from an earlier failed write";
    ASSERT_TRUE(config::write_private(target, "new"));
    EXPECT_EQ(read_file(target), "new");
    EXPECT_FALSE(fs::exists(temp));
}

TEST(WritePrivate, NamesTheTemporaryFileWhenTheDirectoryIsMissing) {
    TempDir dir;
    fs::path target = dir.path() / "missing" / "a.json";
    auto written = config::write_private(target, "x");
    ASSERT_FALSE(written);
    fs::path temp = dir.path() / "missing" / ("a.tmp" + std::to_string(::getpid()));
    EXPECT_EQ(written.error().render(),
              "write " + temp.string() + ": No such file or directory (os error 2)");
}

TEST(WritePrivate, NamesTheTargetWhenTheRenameFailsAndKeepsIt) {
    TempDir dir;
    fs::path target = dir.path() / "occupied";
    fs::create_directory(target);
    std::ofstream(target / "keep") << "kept";
    auto written = config::write_private(target, "x");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message(), "write " + target.string());
    ASSERT_EQ(written.error().causes().size(), 1u);
    EXPECT_EQ(read_file(target / "keep"), "kept");
}

// Whatever another process planted at the temporary file's name beforehand, the write
// removes that name and never writes through it: what it points to, or the other name of
// the same file, keeps its content, and the target gets the new bytes.
TEST(WritePrivate, ReplacesANamePlantedAtTheTemporaryFileAndNeverWritesThroughIt) {
    struct Case {
        const char* what;
        void (*plant)(const fs::path& temp, const fs::path& victim);
    };
    const Case cases[] = {
        {"a symbolic link to a file",
         [](const fs::path& temp, const fs::path& victim) { fs::create_symlink(victim, temp); }},
        {"a symbolic link to nothing yet",
         [](const fs::path& temp, const fs::path& victim) {
             fs::create_symlink(victim.parent_path() / "created-through-the-link", temp);
         }},
        {"a hard link to a file",
         [](const fs::path& temp, const fs::path& victim) { fs::create_hard_link(victim, temp); }},
        {"a FIFO",
         [](const fs::path& temp, const fs::path&) { ASSERT_EQ(::mkfifo(temp.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TempDir elsewhere;
        const fs::path target = dir.path() / "computer-stops.json";
        const fs::path victim = elsewhere.path() / "victim";
        std::ofstream(victim) << "the victim's own words";
        const fs::path temp = config::temporary_sibling(target, ::getpid());
        c.plant(temp, victim);

        ASSERT_TRUE(config::write_private(target, "{}"));
        EXPECT_EQ(read_file(target), "{}");
        EXPECT_EQ(read_file(victim), "the victim's own words");
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"computer-stops.json"});
        EXPECT_EQ(entries(elsewhere.path()), std::vector<std::string>{"victim"});
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(info.st_nlink, 1u);
    }
}

TEST(WritePrivate, NamesTheTemporaryFileWhenItsNameCannotBeRemoved) {
    TempDir dir;
    const fs::path target = dir.path() / "a.json";
    std::ofstream(target) << "old";
    const fs::path temp = config::temporary_sibling(target, ::getpid());
    fs::create_directory(temp);
    auto written = config::write_private(target, "new");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().render(),
              "write " + temp.string() + ": Is a directory (os error 21)");
    EXPECT_EQ(read_file(target), "old");
    EXPECT_TRUE(fs::is_directory(temp));
}

}  // namespace
