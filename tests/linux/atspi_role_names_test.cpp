// Role numbers read as AT-SPI's role names, so that every toolkit's roles meet the one role
// table whatever words its GetRoleName uses.
#include <gtest/gtest.h>

#include "platform/freedesktop/atspi_role_names.h"
#include "platform/freedesktop/atspi_roles.h"

namespace {

using namespace platform::linux_desktop;

TEST(AtspiRoleNames, NumbersNameTheRolesAtspiDefines) {
    struct Case {
        std::uint32_t number;
        const char* name;
    };
    // GTK 4 answers "button", "text box" and "widget" by name for the first three.
    const Case cases[] = {
        {43, "push button"},
        {61, "text"},
        {20, "filler"},
        {0, "invalid"},
        {7, "check box"},
        {23, "frame"},
        {40, "password text"},
        {75, "application"},
        {88, "link"},
        {95, "document web"},
        {129, "push button menu"},
        {130, "unknown"},
        {0xffffffffu, "unknown"},
    };
    for (const Case& c : cases) EXPECT_EQ(atspi_role_name(c.number), c.name) << c.number;
}

TEST(AtspiRoleNames, GtkFoursRolesMapAsTheOtherToolkitsDo) {
    StateSet none;
    EXPECT_EQ(ax_role_of(atspi_role_name(61), none).role, "AXTextField");
    EXPECT_EQ(ax_role_of(atspi_role_name(43), none).role, "AXButton");
    EXPECT_EQ(ax_role_of(atspi_role_name(20), none).role, "AXGroup");
}

}  // namespace
