/*
 * Checks two ways of finding an installed application: searching folders for bundles, and reading
 * the output of a Spotlight search. The folder tests use real directories from TempTree, but what
 * a bundle contains comes from FakeBundles, keyed by path. Its reader also records every path it
 * is asked for, so tests can prove which bundles were left unread. The Spotlight tests pass the
 * tool's output as plain strings.
 */
#include "computer/mac/apps_installed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "support/temp_dir.h"
#include "support/text_vectors.h"

namespace computer::mac {
namespace {

namespace fs = std::filesystem;

// A temporary directory tree addressed by relative paths. The strings it returns start at the
// tree's root, so they can serve both as search folders and as keys of FakeBundles.
class TempTree {
  public:
    // Only builds the name and creates nothing, which is how SetUp gets a folder that does not
    // exist.
    std::string path(const std::string& relative) const { return (root_ / relative).string(); }
    std::string dir(const std::string& relative) const {
        fs::create_directories(root_ / relative);
        return path(relative);
    }
    std::string file(const std::string& relative) const {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << "x";
        return path(relative);
    }

  private:
    // Must stay declared before root_, which refers to a path inside it; members are initialized
    // in the order of declaration.
    test_support::TempDir dir_{"apps-installed"};
    const fs::path& root_ = dir_.path();
};

// Bundles known by path; anything else has no identifier.
struct FakeBundles {
    // Keys have to equal the path strings that the search builds, character for character; any
    // other path reads as a bundle without an identifier.
    std::map<std::string, BundleNames> known;
    // Paths in the order they were asked for, including those that gave nothing.
    std::vector<std::string> asked;

    // The returned function holds a pointer to this object, so the object must outlive it and stay
    // where it is.
    BundleReader reader() {
        return [this](const std::string& path) -> std::optional<BundleNames> {
            asked.push_back(path);
            auto found = known.find(path);
            if (found == known.end()) return std::nullopt;
            return found->second;
        };
    }
};

class FindInFolders : public ::testing::Test {
  protected:
    TempTree tree;
    FakeBundles bundles;
    std::vector<std::string> folders;

    void SetUp() override {
        // The missing folder and the plain file stand between real folders, so a search that gave
        // up at either would never reach the system's applications.
        folders = {tree.dir("Applications"), tree.path("missing"), tree.file("not-a-folder"),
                   tree.dir("System/Applications"), tree.dir("home/Applications")};
        // Notes.app exists in two folders under different identifiers, which lets the tests see
        // that the order of the folders decides.
        add("Applications/Notes.app", "com.example.notes", "Jottings");
        add("Applications/Upper.APP", "com.example.upper", "Upper");
        add("Applications/Sub/Deep.app", "com.example.deep", "Deep");
        add("Applications/NoId.app", std::nullopt, std::nullopt);
        add("Applications/.app", "com.example.dotfile", "Dotfile");
        add("System/Applications/Calculator.app", "com.apple.calculator", "Rechner");
        add("System/Applications/Notes.app", "com.apple.Notes", "Notes");
        add("home/Applications/Mine.app", "com.example.mine", std::nullopt);
        add("home/Applications/Écrire.app", "com.example.ecrire", std::nullopt);
    }

    // Creates the bundle as an empty directory. Without an identifier nothing is registered, so
    // the reader finds the path unknown, as it would a bundle with no readable identifier.
    void add(const std::string& relative, std::optional<std::string> id,
             std::optional<std::string> name) {
        const std::string path = tree.dir(relative);
        if (id) bundles.known[path] = BundleNames{*id, name};
    }

    std::optional<InstalledApp> find(std::string_view query) {
        return find_in_folders(folders, query, bundles.reader());
    }
};

TEST_F(FindInFolders, MatchesIdentifierStemOrName) {
    struct Case {
        const char* query;
        std::optional<InstalledApp> found;
    };
    // The result carries the bundle's own name even when another field matched: "CALCULATOR"
    // matches the stem and yields "Rechner". Letter case is ignored for ASCII only, so "écrire"
    // does not find "Écrire".
    const Case cases[] = {
        {"CALCULATOR", InstalledApp{"com.apple.calculator", "Rechner"}},  // stem, any case
        {"rechner", InstalledApp{"com.apple.calculator", "Rechner"}},     // bundle name
        {"COM.APPLE.CALCULATOR", InstalledApp{"com.apple.calculator", "Rechner"}},
        {"jottings", InstalledApp{"com.example.notes", "Jottings"}},
        // The first folder's Notes.app is found by its stem before the system's by name.
        {"notes", InstalledApp{"com.example.notes", "Jottings"}},
        {"com.apple.notes", InstalledApp{"com.apple.Notes", "Notes"}},
        // Without a bundle name the stem is the name.
        {"mine", InstalledApp{"com.example.mine", "Mine"}},
        {"Écrire", InstalledApp{"com.example.ecrire", "Écrire"}},
        {"écrire", std::nullopt},
        {"Upper", std::nullopt},  // upper-case APP is no application
        {"com.example.upper", std::nullopt},
        {"Deep", std::nullopt},  // subfolders are not searched
        {"NoId", std::nullopt},
        {"Dotfile", std::nullopt},  // ".app" alone has no extension
        {"Calc", std::nullopt},     // no prefixes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(find(c.query), c.found);
    }
}

TEST_F(FindInFolders, ReadsOnlyBundlesWithTheAppExtension) {
    // A query without a match makes the search go through every folder, so the list of paths asked
    // for is complete.
    EXPECT_FALSE(find("nothing-matches").has_value());
    for (const std::string& asked : bundles.asked) {
        SCOPED_TRACE(asked);
        EXPECT_TRUE(asked.ends_with(".app"));
        // Deep.app would pass the extension check above, so only this line catches a search that
        // goes into subfolders.
        EXPECT_EQ(asked.find("/Sub/"), std::string::npos);
    }
    // These are Notes and NoId, Calculator and the second Notes, then Mine and Écrire. Upper.APP
    // and the bare ".app" are skipped without being read.
    EXPECT_EQ(bundles.asked.size(), 6u);  // two ".app" entries in each readable folder
}

TEST(SpotlightMayAnswer, OnlyDottedQuotableQueries) {
    struct Case {
        const char* query;
        bool asks;
    };
    // An identifier contains a dot, so "Safari" is not worth asking about. The query is placed
    // between single quotes, as the last check shows, so a quote inside it would end the string
    // early.
    const Case cases[] = {
        {"com.example.app", true},
        {"a.b", true},
        {".", true},
        {"Safari", false},
        {"com.example app", false},
        {"com.o'brien.app", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(spotlight_may_answer(c.query), c.asks);
    }
    EXPECT_EQ(spotlight_query("com.example.app"), "kMDItemCFBundleIdentifier == 'com.example.app'");
}

TEST(FirstBundleLine, TakesTheFirstLineEndingInApp) {
    struct Case {
        // Names the row in failure messages, because the outputs themselves contain line breaks
        // and NUL bytes.
        const char* what;
        std::string output;
        std::optional<std::string> line;
    };
    // One "\r" is removed only as part of a "\r\n" ending. With two, the line still ends in "\r",
    // does not end in ".app", and the next line is taken. The NUL row needs an explicit length of
    // 10, since a plain literal would stop at the NUL.
    const Case cases[] = {
        {"one line", "/Applications/X.app\n", "/Applications/X.app"},
        {"no final newline", "/Applications/X.app", "/Applications/X.app"},
        {"CRLF", "/A/X.app\r\n/B/Y.app\n", "/A/X.app"},
        {"two CRs: only one removed", "/A/X.app\r\r\n/B/Y.app\n", "/B/Y.app"},
        {"CR on an unterminated last line stays", "/A/X.app\r", std::nullopt},
        {"other lines first", "\n\nnoise\n/A/X.app/Contents\n/B/Y.app\n", "/B/Y.app"},
        {"too short", ".app\n", ".app"},
        {"exactly 3 bytes never ends in .app", "app\n", std::nullopt},
        {"upper case", "/A/X.APP\n", std::nullopt},
        {"empty", "", std::nullopt},
        {"NUL bytes kept", std::string("/A/\0X.app\n", 10), std::string("/A/\0X.app", 9)},
        {"invalid bytes replaced", "/A/\xff.app\n", "/A/\xEF\xBF\xBD.app"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(first_bundle_line(c.output), c.line);
    }
}

TEST(FirstBundleLine, DecodesWithReplacementLikeTheReference) {
    for (const auto& row : test_support::load_text_vectors("lossy.tsv")) {
        SCOPED_TRACE("lossy.tsv line " + std::to_string(row.line));
        std::string bytes;
        // Two hex digits make one byte: "c3a9" gives C3 at i = 0 and A9 at i = 2. The bound i + 1
        // keeps a lone last digit from being read as a byte.
        for (std::size_t i = 0; i + 1 < row.input.size(); i += 2) {
            bytes.push_back(static_cast<char>(std::stoi(row.input.substr(i, 2), nullptr, 16)));
        }
        // The bytes stand between ASCII text, so a sequence cut off at their end is followed
        // directly by ".app", which must survive the replacement.
        EXPECT_EQ(first_bundle_line("/Volumes/" + bytes + ".app\n"),
                  "/Volumes/" + row.expected + ".app");
    }
}

TEST(InstalledFromSpotlight, OnlyTheFirstBundleLineDecides) {
    FakeBundles bundles;
    bundles.known["/B/Named.app"] = BundleNames{"com.b", "Bee"};
    // Without a bundle name the identifier is used as the name here, whereas the folder search
    // falls back to the file stem.
    bundles.known["/C/Nameless.app"] = BundleNames{"com.c", std::nullopt};
    EXPECT_EQ(installed_from_spotlight("/B/Named.app\n", bundles.reader()),
              (InstalledApp{"com.b", "Bee"}));
    EXPECT_EQ(installed_from_spotlight("/C/Nameless.app\n", bundles.reader()),
              (InstalledApp{"com.c", "com.c"}));
    // A broken first bundle is the answer; the good second one is not tried.
    bundles.asked.clear();
    // The list was cleared just before, so it holds only what this call asks for: one path,
    // although the output names two bundles.
    EXPECT_FALSE(installed_from_spotlight("/A/Broken.app\n/B/Named.app\n", bundles.reader()));
    EXPECT_EQ(bundles.asked, std::vector<std::string>{"/A/Broken.app"});
}

}  // namespace
}  // namespace computer::mac
