// The texts of input that the person's Stop ended: the counts in their singular and plural
// forms, and the tool error that a batch tells apart from every other error.
#include "computer/mac/input_stop.h"

#include <gtest/gtest.h>

namespace computer::mac {
namespace {

TEST(InputStop, CountsTakeTheNounFromTheTotalAndTheVerbFromTheNumberSent) {
    struct Case {
        std::size_t sent, total;
        const char* characters;
        const char* keys;
    };
    const Case cases[] = {
        {312, 2500, "312 of 2500 characters were typed", "312 of 2500 keys were pressed"},
        {3, 10, "3 of 10 characters were typed", "3 of 10 keys were pressed"},
        {1, 10, "1 of 10 characters was typed", "1 of 10 keys was pressed"},
        {0, 10, "0 of 10 characters were typed", "0 of 10 keys were pressed"},
        {1, 1, "1 of 1 character was typed", "1 of 1 key was pressed"},
        {0, 1, "0 of 1 character were typed", "0 of 1 key were pressed"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(characters_typed(c.sent, c.total), c.characters);
        EXPECT_EQ(keys_pressed(c.sent, c.total), c.keys);
    }
}

TEST(InputStop, TheErrorIsTheTurnsRefusalWithTheCountAndOnlyItCarriesOne) {
    const common::Error error = input_stopped("3 of 10 keys were pressed");
    EXPECT_EQ(error.render(),
              "stopped_by_user: the person pressed Stop on their screen; do not use it again in "
              "this turn; 3 of 10 keys were pressed");
    EXPECT_EQ(sent_before_stop(error), "3 of 10 keys were pressed");
    // The refusal before a call, the person guard's Stop, and other errors carry none.
    for (const common::Error& other :
         {common::Error(std::string(kStoppedForTheTurn)),
          common::Error(std::string(kStoppedByUser)),
          common::Error(std::string(kStoppedForTheTurn) + "; "),
          common::Error(std::string(kStoppedForTheTurn) + ": 3 of 10 keys were pressed"),
          common::Error("stale_state: the element is gone"),
          input_stopped("1 of 2 keys were pressed").context("outer")}) {
        EXPECT_EQ(sent_before_stop(other), std::nullopt) << other.render();
    }
}

}  // namespace
}  // namespace computer::mac
