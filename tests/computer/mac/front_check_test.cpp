#include "computer/mac/front_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using computer::mac::AppInfo;
using computer::mac::InputContext;
using computer::mac::InputState;

const AppInfo kNotes{.name = "Notes", .bundle_id = "com.example.notes", .aliases = {}, .pid = 501};
constexpr const char* kLost =
    "not_target: Notes was no longer in front, so the rest of the input was not sent; call "
    "computer_get_state";

class FrontCheck : public ::testing::Test {
  protected:
    common::Result<std::string> run(bool lose_front, common::Result<std::string> answer) {
        return computer::mac::run_with_front_check(
            kNotes,
            [&] {
                if (lose_front) state_.mark_front_lost();
                return answer;
            },
            InputContext{clock_, state_});
    }

    common::ManualClock clock_;
    InputState state_;
};

TEST_F(FrontCheck, ALostFrontReplacesSuccessAndErrorAlike) {
    common::Result<std::string> typed = run(true, std::string("typed 3 characters as key events"));
    ASSERT_FALSE(typed);
    EXPECT_EQ(typed.error().render(), kLost);
    common::Result<std::string> failed = run(true, common::fail("element 9 has no position"));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().render(), kLost);
    EXPECT_FALSE(state_.front_lost());  // cleared after the call
}

TEST_F(FrontCheck, OutcomesPassThroughWhileTheFrontStays) {
    EXPECT_EQ(run(false, std::string("scrolled down 3")), std::string("scrolled down 3"));
    common::Result<std::string> failed = run(false, common::fail("element 9 has no position"));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().render(), "element 9 has no position");
}

TEST_F(FrontCheck, ALossLeftOverFromBeforeTheCallDoesNotCount) {
    state_.mark_front_lost();
    EXPECT_EQ(run(false, std::string("pressed return")), std::string("pressed return"));
    // A call without a value works the same way.
    state_.mark_front_lost();
    common::Status plain = computer::mac::run_with_front_check(
        kNotes, [] { return common::Status{}; }, InputContext{clock_, state_});
    EXPECT_TRUE(plain);
}

}  // namespace
