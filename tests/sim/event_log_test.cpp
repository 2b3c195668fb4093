// The desktop's event log keeps its newest entries only: the ring drops the oldest, numbers
// keep counting, and a reader asking for entries the ring no longer holds is told how many.
#include "sim/event_log.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using common::Json;

std::vector<std::uint64_t> numbers(const Json& entries) {
    std::vector<std::uint64_t> out;
    for (const Json& entry : entries) out.push_back(entry.value("seq", std::uint64_t{0}));
    return out;
}

TEST(EventLog, TheRingDropsTheOldestAndNumbersKeepCounting) {
    sim::EventLog log(3);
    for (std::uint64_t n = 1; n <= 5; ++n) EXPECT_EQ(log.append({{"kind", "k"}, {"n", n}}), n);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(log.find(2), nullptr);
    ASSERT_NE(log.find(4), nullptr);
    EXPECT_EQ(*log.find(4), (Json{{"kind", "k"}, {"n", 4}, {"seq", 4}}));
    EXPECT_EQ(log.find(6), nullptr);
    EXPECT_EQ(log.append({{"kind", "k"}}), 6u);
    EXPECT_EQ(numbers(log.entries_after(0)), (std::vector<std::uint64_t>{4, 5, 6}));
}

TEST(EventLog, AReaderBehindTheRingIsToldHowManyEntriesItMissed) {
    sim::EventLog log(3);
    for (int n = 1; n <= 5; ++n) log.append({{"kind", n % 2 ? "odd" : "even"}});
    struct Case {
        std::uint64_t since;
        const char* kind;
        std::vector<std::uint64_t> answered;
        std::optional<std::uint64_t> dropped;  // on the first entry answered
    };
    const Case cases[] = {
        {0, "", {3, 4, 5}, 2}, {1, "", {3, 4, 5}, 1},  {2, "", {3, 4, 5}, std::nullopt},
        {3, "", {4, 5}, {}},   {5, "", {}, {}},        {99, "", {}, {}},
        {0, "even", {4}, 2},   {2, "odd", {3, 5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("since " + std::to_string(c.since) + " " + c.kind);
        const Json answer = log.entries_after(c.since, c.kind);
        EXPECT_EQ(numbers(answer), c.answered);
        EXPECT_EQ(log.dropped_after(c.since), c.dropped.value_or(0));
        for (std::size_t i = 0; i < answer.size(); ++i) {
            if (i == 0 && c.dropped)
                EXPECT_EQ(answer[i]["dropped"], *c.dropped);
            else
                EXPECT_FALSE(answer[i].contains("dropped")) << answer[i];
        }
    }
}

}  // namespace
