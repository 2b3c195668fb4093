/*
 * Exercises the single process-wide brand that `set` installs and `get` reads. A blank name is
 * refused, the first good brand stays, and a read counts as installing the defaults. The cell is
 * never reset, so the successful `set` needs a process in which no earlier test has installed or
 * read a brand; the refused ones leave it empty, and the early read happens in a child process.
 */
#include "app/brand.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

brand::Brand product() {
    brand::Brand b;
    b.cli_name = "nivra-desktop";
    b.display_name = "Nivra";
    return b;
}

TEST(Brand, RefusesBlankNamesBeforeTouchingTheCell) {
    struct Case {
        brand::Brand brand;
        const char* error;
    };
    brand::Brand blank_cli = product(), blank_display = product(), blank_label = product(),
                 blank_unit = product();
    // Blank covers more than ASCII white space: these bytes end in U+3000, and the unit below is a
    // lone U+00A0.
    blank_cli.cli_name = " \t\xE3\x80\x80";
    blank_display.display_name = "";
    blank_label.service_label = "\n";
    blank_unit.systemd_unit = "\xC2\xA0";
    const Case cases[] = {
        {blank_cli, "a brand needs a cli_name and a display_name"},
        {blank_display, "a brand needs a cli_name and a display_name"},
        {blank_label, "a brand needs a service_label and a systemd_unit"},
        {blank_unit, "a brand needs a service_label and a systemd_unit"},
    };
    for (const auto& c : cases) {
        auto result = brand::set(c.brand);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message(), c.error);
    }
}

TEST(Brand, InstallsOnceAndKeepsNamesUntrimmed) {
    brand::Brand padded = product();
    padded.display_name = " Nivra ";
    ASSERT_TRUE(brand::set(padded));
    EXPECT_EQ(brand::get().display_name, " Nivra ");
    // `product()` leaves this field alone, so the default shows.
    EXPECT_EQ(brand::get().systemd_unit, "kov.service");
    auto again = brand::set(product());
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message(), "the kov brand is already set (or was read before set)");
}

TEST(BrandDeathTest, AReadBeforeInstallingFixesTheDefaults) {
    // Re-executes the test binary, so the child starts with an empty cell.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // A fresh process: this child has not installed anything yet.
            const auto& first = brand::get();
            bool defaults = first.cli_name == "kov" && first.display_name == "kov";
            bool refused = !brand::set(product());
            std::exit(defaults && refused ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
