#include "sim/tools/spotlight_query.h"

#include <gtest/gtest.h>

namespace sim::tools {
namespace {

TEST(SpotlightQuery, ReadsTheBundleIdentifierComparison) {
    struct Case {
        const char* text;
        std::optional<std::string> id;
        bool ignore_case = false;
    };
    const Case cases[] = {
        {"kMDItemCFBundleIdentifier == 'com.example.app'", "com.example.app"},
        {"  kMDItemCFBundleIdentifier=='a.b'  ", "a.b"},
        {"kMDItemCFBundleIdentifier == \"a.b\"", "a.b"},
        {"kMDItemCFBundleIdentifier == 'a.b'cd", "a.b", true},
        {"kMDItemCFBundleIdentifier == ''", ""},
        {"kMDItemCFBundleIdentifier == 'it\"s'", "it\"s"},
        {"kMDItemCFBundleIdentifier == 'a.b", std::nullopt},  // unterminated
        {"kMDItemCFBundleIdentifier = 'a.b'", std::nullopt},
        {"kMDItemDisplayName == 'a.b'", std::nullopt},
        {"kMDItemCFBundleIdentifier == 'a.b' && x", std::nullopt},
        {"kMDItemCFBundleIdentifier == 'a.b'x", std::nullopt},
        {"com.example.app", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto query = parse_spotlight_query(c.text);
        ASSERT_EQ(query.has_value(), c.id.has_value());
        if (!query) continue;
        EXPECT_EQ(query->bundle_id, *c.id);
        EXPECT_EQ(query->ignore_case, c.ignore_case);
    }
}

TEST(SpotlightQuery, ComparesExactlyUnlessAskedToIgnoreCase) {
    SpotlightQuery exact{"com.Example.app", false};
    EXPECT_TRUE(spotlight_matches(exact, "com.Example.app"));
    EXPECT_FALSE(spotlight_matches(exact, "com.example.app"));
    EXPECT_FALSE(spotlight_matches(exact, "com.Example.app2"));
    SpotlightQuery folded{"com.Example.app", true};
    EXPECT_TRUE(spotlight_matches(folded, "COM.EXAMPLE.APP"));
    EXPECT_FALSE(spotlight_matches(folded, "com.example.ap"));
}

}  // namespace
}  // namespace sim::tools
