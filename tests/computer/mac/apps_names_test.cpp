#include "computer/mac/apps_names.h"

#include <gtest/gtest.h>

#include "support/text_vectors.h"

namespace computer::mac {
namespace {

TEST(EqIgnoreAsciiCase, FoldsOnlyAsciiLetters) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"Safari", "safari", true},
        {"SAFARI", "safari", true},
        {"com.Apple.Safari", "COM.APPLE.SAFARI", true},
        {"", "", true},
        {"Safari", "Safar", false},    // no prefix matching
        {"Safari", "Safari ", false},  // no trimming here
        {"Éclair", "éclair", false},   // non-ASCII letters do not fold
        {"Éclair", "ÉCLAIR", true},    // ... but the ASCII ones around them do
        {"straße", "STRASSE", false},  // no Unicode case mapping
        {"[", "{", false},             // '[' is 'Z' + 1, not a letter
        {"@", "`", false},             // '@' is 'A' - 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(eq_ignore_ascii_case(c.a, c.b), c.equal);
        EXPECT_EQ(eq_ignore_ascii_case(c.b, c.a), c.equal);
    }
    EXPECT_FALSE(eq_ignore_ascii_case(std::string_view("a\0b", 3), std::string_view("a\0c", 3)));
    EXPECT_TRUE(eq_ignore_ascii_case(std::string_view("A\0B", 3), std::string_view("a\0b", 3)));
}

TEST(TrimQuery, MatchesReferenceTrim) {
    for (const auto& row : test_support::load_text_vectors("trim.tsv")) {
        SCOPED_TRACE("trim.tsv line " + std::to_string(row.line));
        EXPECT_EQ(trim_query(row.input), row.expected);
    }
}

TEST(TrimQuery, LeavesTextThatIsNotUtf8Alone) {
    const std::string bytes = " \xff Safari ";
    EXPECT_EQ(trim_query(bytes), bytes);
}

AppInfo app(std::string name, std::string id, std::vector<std::string> aliases, int pid) {
    return AppInfo{std::move(name), std::move(id), std::move(aliases), pid};
}

class PickRunningApp : public ::testing::Test {
  protected:
    // Front-most first. Two apps answer to "Notes": one by its window name, one by its stem.
    std::vector<AppInfo> apps = {
        app("Notes", "com.example.notes", {"Notes", "Notes"}, 10),
        app("Jot", "com.other.jot", {"Jot", "Notes"}, 20),
        app("Safari", "com.apple.Safari", {"Safari", "Safari"}, 30),
        app("Safari", "com.apple.Safari", {"Safari", "Safari"}, 31),  // a second process
        app("Tricky", "Mail", {"Tricky"}, 40),  // identifier equal to another's name
        app("Mail", "com.apple.mail", {"Mail", "Mail"}, 50),
        app("Écrire", "com.example.ecrire", {}, 60),
        app("com.example.bare", "com.example.bare", {}, 70),
    };

    std::optional<std::int32_t> pid_for(std::string_view query) {
        auto picked = pick_running_app(apps, query);
        EXPECT_TRUE(picked.has_value()) << picked.error().render();
        if (!picked || !*picked) return std::nullopt;
        return (*picked)->pid;
    }
};

TEST_F(PickRunningApp, ResolvesByIdentifierOrName) {
    struct Case {
        const char* query;
        std::optional<std::int32_t> pid;
    };
    const Case cases[] = {
        {"com.apple.safari", 30},  // identifier in any ASCII case; front-most process wins
        {"com.other.jot", 20},
        {"jot", 20},
        {"Mail", 40},  // identifier pass before the name pass
        {"com.apple.mail", 50},
        {"écrire", std::nullopt},  // É only matches É
        {"Écrire", 60},
        {"ÉCRIRE", 60},
        {"com.example.bare", 70},
        {"Safar", std::nullopt},  // no prefixes
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(pid_for(c.query), c.pid);
    }
}

TEST_F(PickRunningApp, SeveralNameMatchesAreRefusedListingIdentifiersFrontMostFirst) {
    auto picked = pick_running_app(apps, "notes");
    ASSERT_FALSE(picked.has_value());
    EXPECT_EQ(picked.error().render(),
              "`notes` matches several apps (com.example.notes, com.other.jot); pass the "
              "bundle_id");
    // Either identifier still resolves at once.
    EXPECT_EQ(pid_for("com.example.notes"), 10);
    EXPECT_EQ(pid_for("com.other.jot"), 20);
}

TEST_F(PickRunningApp, TwoProcessesOfOneAppByNameAreAmbiguousToo) {
    // The name pass counts processes, not identifiers: the agent passes the identifier to get
    // the front-most one.
    std::vector<AppInfo> two = {apps[2], apps[3]};
    auto picked = pick_running_app(two, "Safari");
    ASSERT_FALSE(picked.has_value());
    EXPECT_EQ(picked.error().render(),
              "`Safari` matches several apps (com.apple.Safari, com.apple.Safari); pass the "
              "bundle_id");
}

TEST(PickRunningAppEmpty, NothingRunsNothingMatches) {
    auto picked = pick_running_app({}, "Safari");
    ASSERT_TRUE(picked.has_value());
    EXPECT_FALSE(picked->has_value());
}

}  // namespace
}  // namespace computer::mac
