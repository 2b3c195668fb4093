// A scene is input from outside: its apps' names and paths never write outside the desktop's
// root, however they spell their way out, and its file is read only when it is a regular
// file of bounded size.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "sim/scene.h"
#include "support/temp_dir.h"

namespace {

using common::Json;
namespace fs = std::filesystem;

// Each test builds scenes against `root` through build() and then looks for stray files with
// escaped(). Since `dir`, `outside` and `root` are initialised in the order they are declared,
// `dir` has to stay first: the other two are paths made from it.
class SceneConfinementTest : public ::testing::Test {
  protected:
    // The root sits two folders down, so that escapes upwards land inside the test's folder,
    // where they can be looked for.
    test_support::TempDir dir{"nivra-confine"};
    fs::path outside = dir.path() / "outside";
    std::string root = (dir.path() / "a" / "b").string();

    // Both folders must exist before a test starts, because fs::is_empty throws on a path that is
    // not there.
    void SetUp() override {
        fs::create_directories(root);
        fs::create_directories(outside);
    }

    // The app is wrapped as the only entry of "apps", which is why the messages expected below
    // start at apps[0].
    common::Result<sim::Model> build(const Json& app) {
        return sim::build_scene(Json{{"apps", Json::array({app})}}, root);
    }

    // Every file and folder under the test's folder that is not under the root or `outside`.
    std::vector<std::string> escaped() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
            std::string p = entry.path().string();
            if (p.starts_with(root) || p.starts_with(outside.string())) continue;
            // The folder `a` is the parent of the root, made by SetUp, so its presence alone is no
            // escape; anything else found inside it is reported.
            if (p == dir.path() / "a") continue;
            out.push_back(p);
        }
        return out;
    }
};

TEST_F(SceneConfinementTest, NamesAndPathsThatLeaveTheRootAreRefusedAtTheirPlace) {
    struct Case {
        Json app;
        const char* message;
    };
    // The length is given because a plain literal would end at the NUL and leave just
    // "/Applications/A". The 21 characters are 14 for "/Applications/", then A, NUL, B and the
    // four of ".app".
    const std::string nul("/Applications/A\0B.app", 21);
    // A path is refused once its ".." steps outnumber the folders entered so far.
    // "/Applications/../../x.app" goes one down and two up, ending one above the root; the same
    // path with doubled slashes must give the same result, so empty parts cannot count as folders.
    // Names and bundled executables are held to a stricter rule: they must be a single file name,
    // so ".." alone is refused too.
    const Case cases[] = {
        {{{"name", "../../escape"}, {"bundle_id", "x.y"}}, "apps[0].name: expected a file name"},
        {{{"name", "A"}, {"path", "/../../../x.app"}},
         "apps[0].path: \"..\" would lead outside the desktop's root"},
        {{{"name", "A"}, {"path", "/Applications/../../x.app"}},
         "apps[0].path: \"..\" would lead outside the desktop's root"},
        {{{"name", "A"}, {"path", "/Applications//..//..//x.app"}},
         "apps[0].path: \"..\" would lead outside the desktop's root"},
        {{{"name", "A"}, {"path", nul}}, "apps[0].path: must not hold a NUL character"},
        {{{"name", std::string("A\0/../../x", 10)}, {"bundle_id", "x.y"}},
         "apps[0].name: must not hold a NUL character"},
        {{{"name", ".."}, {"bundle_id", "x.y"}}, "apps[0].name: expected a file name"},
        {{{"name", "A"}, {"bundle_id", "x.y"}, {"executable", "../../../../../x"}},
         "apps[0].executable: a bundled executable is a file name"},
        {{{"name", "A"}, {"bundle_id", "x.y"}, {"executable", ".."}},
         "apps[0].executable: a bundled executable is a file name"},
        {{{"name", "A"}, {"executable", "/usr/../../../x"}},
         "apps[0].executable: \"..\" would lead outside the desktop's root"},
        {{{"name", "../../../x"}}, "apps[0].name: expected a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.app.dump());
        common::Result<sim::Model> model = build(c.app);
        ASSERT_FALSE(model);
        // Just the start is compared, so the wording may go on after the reason; the full text is
        // printed on failure.
        EXPECT_TRUE(model.error().render().starts_with(c.message)) << model.error().render();
    }
    // The root is not cleared between the cases, so one check after the loop covers them all. It
    // also shows that a refused app leaves nothing inside the root, while escaped() looks at the
    // rest of the test's folder.
    EXPECT_TRUE(fs::is_empty(root));
    EXPECT_EQ(escaped(), std::vector<std::string>{});
}

TEST_F(SceneConfinementTest, SymbolicLinksBelowTheRootAreNeverFollowed) {
    struct Case {
        const char* link;  // made under the root, pointing to `outside`
        Json app;
        const char* message;
    };
    // The link stands in for a top folder, for a folder inside the app's bundle, and for /usr,
    // where the app without a bundle id is written. The message gives the link's place as seen
    // from the root.
    const Case cases[] = {
        {"Applications",
         {{"name", "A"}, {"bundle_id", "x.y"}},
         "apps[0]: writing the app's files: /Applications: a symbolic link"},
        {"Applications/A.app/Contents",
         {{"name", "A"}, {"bundle_id", "x.y"}},
         "apps[0]: writing the app's files: /Applications/A.app/Contents: a symbolic link"},
        {"usr", {{"name", "tool"}}, "apps[0]: writing the app's files: /usr: a symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // The root is rebuilt for each case, as a link left by the case before would redirect the
        // folders made next. remove_all deletes a symbolic link itself and not its target, so
        // `outside` survives.
        fs::remove_all(root);
        fs::path link = fs::path(root) / c.link;
        // For "Applications" the parent is the root itself, which was just removed and must come
        // back before the link can be made.
        fs::create_directories(link.parent_path());
        fs::create_directory_symlink(outside, link);
        common::Result<sim::Model> model = build(c.app);
        ASSERT_FALSE(model);
        EXPECT_TRUE(model.error().render().starts_with(c.message)) << model.error().render();
        // escaped() skips `outside`, so files written through the link would show up only here.
        EXPECT_TRUE(fs::is_empty(outside));
    }
}

TEST_F(SceneConfinementTest, PathsThatStayInsideAreWrittenUnderTheRoot) {
    // The counterpart of the refusals: doubled slashes and "." are dropped, so this path becomes
    // /Applications/Tools/A.app, and the bare executable name lands in the bundle's
    // Contents/MacOS.
    common::Result<sim::Model> model =
        build({{"name", "A"}, {"path", "/Applications//Tools/./A.app"}, {"executable", "run"}});
    ASSERT_TRUE(model) << model.error().render();
    EXPECT_TRUE(fs::is_regular_file(root + "/Applications/Tools/A.app/Contents/Info.plist"));
    EXPECT_TRUE(fs::is_regular_file(root + "/Applications/Tools/A.app/Contents/MacOS/run"));
    EXPECT_EQ(escaped(), std::vector<std::string>{});
}

TEST_F(SceneConfinementTest, OnlyARegularFileOfAtMost64MBIsReadAsAScene) {
    std::string fifo = (dir.path() / "scene.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string big = (dir.path() / "big.json").string();
    // The temporary stream closes at the end of this statement, so the two bytes are on disk
    // before the file is resized.
    std::ofstream(big) << "{}";
    // One byte over the limit is the smallest size that must be refused.
    fs::resize_file(big, sim::kMaxSceneBytes + 1);
    struct Case {
        std::string path;
        std::string message;
    };
    // Reading /dev/zero would never reach an end, and opening a FIFO that has no writer would
    // block, so both have to be turned away by file type before any reading.
    const Case cases[] = {
        {"/dev/zero", "/dev/zero: not a regular file"},
        {fifo, fifo + ": not a regular file"},
        {dir.path().string(), dir.path().string() + ": not a regular file"},
        {big, big + ": larger than 64 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Read on a thread of its own: the faults this guards against never return.
        auto loading =
            std::async(std::launch::async, [&] { return sim::load_scene(c.path, root); });
        // Only `ready` passes, so a load that hangs fails the test after ten seconds; get() can
        // then return at once.
        ASSERT_EQ(loading.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        common::Result<sim::Model> model = loading.get();
        ASSERT_FALSE(model);
        EXPECT_EQ(model.error().render(), c.message);
    }
}

}  // namespace
