// The Stop target class is the process's own: registered once, and fatal when its name is
// taken.
#include "computer/ui/stop_target.h"

#include <gtest/gtest.h>

namespace computer::ui {
namespace {

TEST(StopTargetDeathTest, ATakenClassNameIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            (void)ffi::register_class(kStopTargetClass, {});
            (void)new_stop_target();
        },
        "could not register KovComputerStopTarget");
}

TEST(StopTarget, IsRegisteredOnceForAllInstances) {
    ffi::ObjcObject first = new_stop_target();
    ffi::ObjcObject second = new_stop_target();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    // The name now belongs to the process's class.
    EXPECT_FALSE(ffi::register_class(kStopTargetClass, {}).has_value());
    // Its one method is "stop:".
    EXPECT_FALSE(first.send("press:", ffi::ObjcObject()));
}

}  // namespace
}  // namespace computer::ui
