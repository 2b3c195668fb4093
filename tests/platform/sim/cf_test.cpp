// The owning handle and the shared conversions of the platform seam.
#include "computer/ffi/cf.h"

#include <gtest/gtest.h>

#include "computer/ffi/accessibility.h"
#include "platform/portable/cf_object.h"
#include "platform/sim/plist.h"

namespace {

using namespace computer::ffi;

int refs(const Cf& cf) {
    return cf.get()->refs.load();
}

TEST(Cf, CopyRetainsAndDestructionReleasesOnce) {
    Cf a = make_cf_string("x");
    EXPECT_EQ(refs(a), 1);
    {
        Cf b = a;
        EXPECT_EQ(refs(a), 2);
        Cf c = std::move(b);
        EXPECT_EQ(refs(a), 2);
        EXPECT_FALSE(b);
        Cf d = Cf::retain(a.get());
        EXPECT_EQ(refs(a), 3);
        d = Cf{};
        EXPECT_EQ(refs(a), 2);
    }
    EXPECT_EQ(refs(a), 1);
    // Items of an array are borrowed: the array keeps them alive.
    Cf array = make_cf_array({a});
    EXPECT_EQ(refs(a), 2);
    EXPECT_EQ(cf_array_items(array.get()).at(0), a.get());
    EXPECT_EQ(refs(a), 2);
    array = Cf{};
    EXPECT_EQ(refs(a), 1);
}

TEST(Cf, ConversionsReadOnlyTheirOwnKind) {
    EXPECT_EQ(cf_string(make_cf_string(std::string("ab\0cd", 5)).get()), "ab");
    EXPECT_EQ(cf_string(make_cf_string("\xff").get()), std::nullopt);
    EXPECT_EQ(cf_string(make_cf_integer(5).get()), std::nullopt);
    EXPECT_EQ(cf_string(nullptr), std::nullopt);
    EXPECT_TRUE(cf_array_items(make_cf_string("x").get()).empty());
    EXPECT_EQ(cf_bool(make_cf_bool(false)), false);
    EXPECT_EQ(cf_bool(make_cf_integer(0)), std::nullopt);
    EXPECT_TRUE(cf_is_number(make_cf_double(0.5)));
    EXPECT_TRUE(cf_is_number(make_cf_integer(1)));
    EXPECT_FALSE(cf_is_number(make_cf_string("1")));
    EXPECT_EQ(cf_number_double(make_cf_integer(-7).get()), -7.0);
    EXPECT_TRUE(cf_equal(make_cf_integer(2).get(), make_cf_double(2.0).get()));
    EXPECT_FALSE(cf_equal(make_cf_string("2").get(), make_cf_integer(2).get()));
    Cf point = make_ax_point({1.5, -2});
    EXPECT_EQ(ax_value_type(point.get()), AxValueType::point);
    EXPECT_EQ(ax_value_point(point.get()), (Point{1.5, -2}));
    EXPECT_EQ(ax_value_size(point.get()), std::nullopt);
    EXPECT_EQ(ax_value_range(make_ax_range({3, 4}).get()), (Range{3, 4}));
    EXPECT_EQ(ax_value_type(make_cf_string("x").get()), AxValueType::none);
}

TEST(Cf, AccessibilityErrorMessages) {
    struct Case {
        AxCode code;
        const char* message;
    };
    for (Case c : {Case{-25211, "permission_missing: accessibility"},
                   Case{-25204, "the app did not respond to accessibility (it may be busy)"},
                   Case{-25202, "stale_state: the element is gone"},
                   Case{-25205, "accessibility error -25205"}, Case{0, "accessibility error 0"},
                   Case{7, "accessibility error 7"}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ax_error_message(c.code), c.message);
    }
}

TEST(Cf, DictionariesFindEachKeyWhateverTheOrderTheLastValueOfARepeatedOne) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, Cf>> entries;
    };
    auto n = [](int v) { return make_cf_integer(v); };
    Case cases[] = {
        {"in order", {{"A", n(1)}, {"B", n(2)}, {"a", n(3)}, {"ab", n(4)}, {"\xc3\xa9", n(5)}}},
        {"reversed", {{"\xc3\xa9", n(5)}, {"ab", n(4)}, {"a", n(3)}, {"B", n(2)}, {"A", n(1)}}},
        {"repeated",
         {{"a", n(9)},
          {"ab", n(4)},
          {"A", n(1)},
          {"a", n(8)},
          {"\xc3\xa9", n(5)},
          {"B", n(2)},
          {"a", n(3)}}},
    };
    Cf first = make_cf_dictionary(cases[0].entries);
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Cf d = make_cf_dictionary(std::move(c.entries));
        EXPECT_TRUE(cf_equal(d.get(), first.get()));
        const std::pair<const char*, int> expected[] = {
            {"A", 1}, {"B", 2}, {"a", 3}, {"ab", 4}, {"\xc3\xa9", 5}};
        for (auto [key, value] : expected)
            EXPECT_EQ(cf_number_double(cf_dictionary_value(d.get(), key)), value) << key;
        for (const char* missing : {"", "b", "aa", "abc", "\xc3", "Z"})
            EXPECT_EQ(cf_dictionary_value(d.get(), missing), nullptr) << missing;
    }
    EXPECT_FALSE(cf_equal(first.get(), make_cf_dictionary({{"A", n(1)}}).get()));
    EXPECT_EQ(cf_dictionary_value(make_cf_dictionary({}).get(), "A"), nullptr);
}

TEST(Plist, ReadsTheValueKindsAndRefusesBrokenText) {
    Cf plist = platform::sim::parse_plist(R"(<?xml version="1.0"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "x">
<plist version="1.0"><dict>
  <!-- a comment -->
  <key>CFBundleIdentifier</key><string>com.example.a&amp;b</string>
  <key>Count</key><integer>-3</integer>
  <key>Ratio</key><real>0.25</real>
  <key>Flag</key><true/>
  <key>Empty</key><string/>
  <key>List</key><array><string>x</string><false/></array>
  <key>Count</key><integer>4</integer>
</dict></plist>)");
    ASSERT_TRUE(cf_is_dictionary(plist.get()));
    EXPECT_EQ(cf_string(cf_dictionary_value(plist.get(), "CFBundleIdentifier")), "com.example.a&b");
    // A repeated key: the last one counts.
    EXPECT_EQ(cf_number_double(cf_dictionary_value(plist.get(), "Count")), 4);
    EXPECT_EQ(cf_number_double(cf_dictionary_value(plist.get(), "Ratio")), 0.25);
    EXPECT_EQ(cf_bool(Cf::retain(cf_dictionary_value(plist.get(), "Flag"))), true);
    EXPECT_EQ(cf_string(cf_dictionary_value(plist.get(), "Empty")), "");
    EXPECT_EQ(cf_array_items(cf_dictionary_value(plist.get(), "List")).size(), 2u);
    for (const char* broken : {"", "<plist><dict><key>a</key></dict></plist>",
                               "<plist><dict><key>a</key><string>x</dict></plist>",
                               "<plist><integer>1x</integer></plist>", "<dict></dict>"}) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(platform::sim::parse_plist(broken));
    }
}

}  // namespace
