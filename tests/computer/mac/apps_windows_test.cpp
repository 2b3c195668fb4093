#include "computer/mac/apps_windows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace computer::mac {
namespace {

WindowFacts ordinary() {
    WindowFacts facts;
    facts.layer = 0;
    facts.alpha = 1;
    facts.bounds = Rect{10, 20, 400, 300};
    facts.number = 42;
    facts.owner_pid = 501;
    facts.owner_name = "Notes";
    return facts;
}

TEST(CountWindow, AnOrdinaryWindowCounts) {
    EXPECT_EQ(count_window(ordinary()), (CountedWindow{"Notes", 42, 501}));
}

TEST(CountWindow, RefusesWindowsThatAreNotAppWindows) {
    struct Case {
        const char* what;
        void (*change)(WindowFacts&);
        bool counts;
    };
    const Case cases[] = {
        {"layer missing", [](WindowFacts& f) { f.layer.reset(); }, false},
        {"menu-bar layer", [](WindowFacts& f) { f.layer = 25; }, false},
        {"layer below 0", [](WindowFacts& f) { f.layer = -1; }, false},
        {"fractional layer", [](WindowFacts& f) { f.layer = 0.5; }, false},
        {"negative zero layer", [](WindowFacts& f) { f.layer = -0.0; }, true},
        {"fully transparent", [](WindowFacts& f) { f.alpha = 0; }, false},
        {"negative alpha", [](WindowFacts& f) { f.alpha = -0.5; }, false},
        {"NaN alpha", [](WindowFacts& f) { f.alpha = std::numeric_limits<double>::quiet_NaN(); },
         false},
        {"barely visible", [](WindowFacts& f) { f.alpha = 0.01; }, true},
        {"alpha missing", [](WindowFacts& f) { f.alpha.reset(); }, true},
        {"no bounds", [](WindowFacts& f) { f.bounds.reset(); }, false},
        {"39 wide", [](WindowFacts& f) { f.bounds->width = 39.99; }, false},
        {"39 high", [](WindowFacts& f) { f.bounds->height = 39; }, false},
        {"exactly 40 by 40",
         [](WindowFacts& f) {
             f.bounds = Rect{0, 0, 40, 40};
         },
         true},
        {"NaN width", [](WindowFacts& f) { f.bounds->width = std::nan(""); }, false},
        {"no number", [](WindowFacts& f) { f.number.reset(); }, false},
        {"no owner pid", [](WindowFacts& f) { f.owner_pid.reset(); }, false},
        {"no owner name", [](WindowFacts& f) { f.owner_name.reset(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowFacts facts = ordinary();
        c.change(facts);
        EXPECT_EQ(count_window(facts).has_value(), c.counts);
    }
    WindowFacts nameless = ordinary();
    nameless.owner_name.reset();
    EXPECT_EQ(count_window(nameless)->owner_name, "");
}

TEST(CountWindow, NumbersAreClampedThenTruncated) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value;
        std::uint32_t number;
        std::int32_t pid;
    };
    const Case cases[] = {
        {42.9, 42, 42},
        {-0.9, 0, 0},
        {-7.5, 0, -7},
        {4294967295.0, 4294967295u, 2147483647},
        {4294967296.5, 4294967295u, 2147483647},
        {2147483648.0, 2147483648u, 2147483647},
        {-2147483649.0, 0, -2147483647 - 1},
        {inf, 4294967295u, 2147483647},
        {-inf, 0, -2147483647 - 1},
        {nan, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(window_number_from(c.value), c.number);
        EXPECT_EQ(pid_from(c.value), c.pid);
        WindowFacts facts = ordinary();
        facts.number = c.value;
        facts.owner_pid = c.value;
        auto counted = count_window(facts);
        ASSERT_TRUE(counted.has_value());
        EXPECT_EQ(counted->number, c.number);
        EXPECT_EQ(counted->owner_pid, c.pid);
    }
}

}  // namespace
}  // namespace computer::mac

namespace computer::mac {
namespace {

namespace ffi = computer::ffi;

ffi::Cf bounds(double x, double y, double width, double height) {
    return ffi::make_cf_dictionary({{"X", ffi::make_cf_double(x)},
                                    {"Y", ffi::make_cf_double(y)},
                                    {"Width", ffi::make_cf_double(width)},
                                    {"Height", ffi::make_cf_double(height)}});
}

// A window dictionary as the window server gives it, with `changes` replacing entries.
ffi::Cf window(std::int64_t number, std::vector<std::pair<std::string, ffi::Cf>> changes = {}) {
    std::vector<std::pair<std::string, ffi::Cf>> entries = {
        {"kCGWindowNumber", ffi::make_cf_integer(number)},
        {"kCGWindowOwnerPID", ffi::make_cf_integer(600)},
        {"kCGWindowOwnerName", ffi::make_cf_string("Owner")},
        {"kCGWindowLayer", ffi::make_cf_integer(0)},
        {"kCGWindowAlpha", ffi::make_cf_double(1.0)},
        {"kCGWindowBounds", bounds(0, 0, 300, 200)},
    };
    for (auto& change : changes) entries.push_back(std::move(change));  // the last one wins
    return ffi::make_cf_dictionary(std::move(entries));
}

TEST(CountedWindowsIn, WrongTypesMakeWindowsThatDoNotCount) {
    std::vector<ffi::Cf> items = {
        window(1),
        ffi::make_cf_string("not a window"),
        ffi::Cf(),  // a missing item
        window(2, {{"kCGWindowLayer", ffi::make_cf_string("0")}}),
        window(3, {{"kCGWindowAlpha", ffi::make_cf_string("1")}}),  // wrong type: absent
        window(4, {{"kCGWindowBounds", ffi::make_cf_string("0 0 300 200")}}),
        window(5, {{"kCGWindowBounds", ffi::make_cf_dictionary({{"X", ffi::make_cf_double(0)}})}}),
        window(6, {{"kCGWindowNumber", ffi::make_cf_string("6")}}),
        window(7, {{"kCGWindowOwnerPID", ffi::make_cf_bool(true)}}),
        window(8, {{"kCGWindowOwnerName", ffi::make_cf_integer(8)}}),
        window(9, {{"kCGWindowNumber", ffi::make_cf_double(9.75)},
                   {"kCGWindowOwnerPID", ffi::make_cf_double(-1e12)}}),
        window(10, {{"kCGWindowLayer", ffi::make_cf_double(0.0)}}),
    };
    ffi::Cf list = ffi::make_cf_array(std::move(items));
    EXPECT_EQ(counted_windows_in(list.get()),
              (std::vector<CountedWindow>{{"Owner", 1, 600},
                                          {"Owner", 3, 600},
                                          {"", 8, 600},
                                          {"Owner", 9, -2147483647 - 1},
                                          {"Owner", 10, 600}}));
}

TEST(CountedWindowsIn, AnythingButAListHasNoWindows) {
    EXPECT_TRUE(counted_windows_in(nullptr).empty());
    ffi::Cf text = ffi::make_cf_string("windows");
    EXPECT_TRUE(counted_windows_in(text.get()).empty());
    ffi::Cf dictionary = window(1);
    EXPECT_TRUE(counted_windows_in(dictionary.get()).empty());
}

}  // namespace
}  // namespace computer::mac
