// The desktop's event log keeps its newest entries only: the ring drops the oldest, numbers
// keep counting, and a reader asking for entries the ring no longer holds is told how many.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "sim/desktop.h"
#include "sim/event_log.h"
#include "sim/scene.h"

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

class DesktopLog : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "nivra-log-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        root_ = pattern;
        Json scene = {{"apps", {{{"name", "A"}, {"pid", 800}}}}};
        auto model = sim::build_scene(scene, root_);
        ASSERT_TRUE(model) << model.error().render();
        desktop_ = std::make_unique<sim::Desktop>(std::move(*model));
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    Json ask(Json request) {
        request["id"] = ++id_;
        std::optional<Json> answer = desktop_->handle(request, sim::Caller{1, 1});
        return answer ? (*answer)["v"] : Json();
    }
    Json log(std::uint64_t since) { return ask({{"op", "log"}, {"since", since}}); }
    std::uint64_t last_number() {
        const Json all = log(0);
        return all.empty() ? 0 : all.back().value("seq", std::uint64_t{0});
    }
    // The person moves the pointer `times` times: an entry each.
    void moves(std::size_t times) {
        for (std::size_t i = 0; i < times; ++i)
            ask({{"op", "move"}, {"x", static_cast<double>(i % 1000)}, {"y", 5.0}});
    }

    std::string root_;
    std::unique_ptr<sim::Desktop> desktop_;
    int id_ = 0;
};

TEST_F(DesktopLog, TheLogVerbAnswersTheRingAndSaysWhatItDropped) {
    const std::uint64_t start = last_number();
    moves(10);
    // Within the ring the answer is the entries themselves.
    const Json recent = log(start);
    ASSERT_EQ(recent.size(), 10u);
    for (std::size_t i = 0; i < recent.size(); ++i) {
        EXPECT_EQ(recent[i].value("seq", std::uint64_t{0}), start + 1 + i);
        EXPECT_EQ(recent[i].value("action", ""), "move");
        EXPECT_FALSE(recent[i].contains("dropped")) << recent[i];
    }

    moves(sim::kEventLogCapacity);
    const std::uint64_t last = start + 10 + sim::kEventLogCapacity;
    const Json all = log(0);
    ASSERT_EQ(all.size(), sim::kEventLogCapacity);
    EXPECT_EQ(all.back().value("seq", std::uint64_t{0}), last);
    EXPECT_EQ(all.front().value("seq", std::uint64_t{0}), last - sim::kEventLogCapacity + 1);
    EXPECT_EQ(all.front()["dropped"], last - sim::kEventLogCapacity);
    // A reader that saw none of the moves missed the first ten; one that saw those, nothing.
    const Json behind = log(start);
    ASSERT_EQ(behind.size(), sim::kEventLogCapacity);
    EXPECT_EQ(behind.front()["dropped"], 10u);
    const Json caught_up = log(start + 10);
    ASSERT_EQ(caught_up.size(), sim::kEventLogCapacity);
    EXPECT_FALSE(caught_up.front().contains("dropped")) << caught_up.front();
    const Json current = log(last - 3);
    EXPECT_EQ(numbers(current), (std::vector<std::uint64_t>{last - 2, last - 1, last}));
    for (const Json& entry : current) EXPECT_FALSE(entry.contains("dropped")) << entry;
}

TEST_F(DesktopLog, TheReadLogSharesTheRing) {
    ask({{"op", "reads"}, {"on", true}});
    const std::uint64_t start = last_number();
    ask({{"op", "ax.get"}, {"el", {800, 0}}, {"attr", "AXTitle"}});
    moves(sim::kEventLogCapacity);
    ask({{"op", "ax.get"}, {"el", {800, 0}}, {"attr", "AXRole"}});
    // The first read went with the ring; the second says how much went before it.
    const Json reads = ask({{"op", "reads"}, {"since", start}});
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].value("attr", ""), "AXRole");
    EXPECT_EQ(reads[0]["dropped"], 2u);
}

}  // namespace
