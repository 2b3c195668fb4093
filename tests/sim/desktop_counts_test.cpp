// The desktop's bookkeeping verbs: request counts per op, for counting a client's platform
// calls, the pasteboard a person may fill, and the event log, which keeps its newest entries
// and tells a reader that fell behind how many it missed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "sim/desktop.h"
#include "sim/event_log.h"
#include "sim/scene.h"

namespace {

using common::Json;

class DesktopCounts : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "nivra-counts-XXXXXX";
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
        return answer ? *answer : Json();
    }

    std::string root_;
    std::unique_ptr<sim::Desktop> desktop_;
    int id_ = 0;
};

TEST_F(DesktopCounts, EveryRequestIsCountedByItsOpUntilTheCountsAreReset) {
    ask({{"op", "calls"}, {"reset", true}});
    for (int i = 0; i < 3; ++i) ask({{"op", "ax.get"}, {"el", {800, 0}}, {"attr", "AXTitle"}});
    ask({{"op", "ax.trusted"}});
    ask({{"op", "no.such"}});  // refused, still counted
    EXPECT_EQ(ask({{"op", "calls"}, {"reset", true}})["v"],
              (Json{{"ax.get", 3}, {"ax.trusted", 1}, {"no.such", 1}, {"calls", 1}}));
    EXPECT_EQ(ask({{"op", "calls"}})["v"], (Json{{"calls", 1}}));
}

TEST_F(DesktopCounts, ThePasteboardHoldsWhatWasPutThere) {
    EXPECT_EQ(ask({{"op", "pasteboard"}})["v"], "");
    EXPECT_EQ(ask({{"op", "pasteboard"}, {"text", "copied elsewhere"}})["v"], "copied elsewhere");
    EXPECT_EQ(ask({{"op", "pasteboard"}})["v"], "copied elsewhere");
    EXPECT_TRUE(ask({{"op", "pasteboard"}, {"text", 5}}).contains("error"));
}

class DesktopLog : public DesktopCounts {
  protected:
    Json log(std::uint64_t since) { return ask({{"op", "log"}, {"since", since}})["v"]; }
    std::uint64_t last_number() {
        const Json all = log(0);
        return all.empty() ? 0 : all.back().value("seq", std::uint64_t{0});
    }
    // The person moves the pointer `times` times: an entry each.
    void moves(std::size_t times) {
        for (std::size_t i = 0; i < times; ++i)
            ask({{"op", "move"}, {"x", static_cast<double>(i % 1000)}, {"y", 5.0}});
    }
};

std::vector<std::uint64_t> numbers(const Json& entries) {
    std::vector<std::uint64_t> out;
    for (const Json& entry : entries) out.push_back(entry.value("seq", std::uint64_t{0}));
    return out;
}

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
    const Json reads = ask({{"op", "reads"}, {"since", start}})["v"];
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].value("attr", ""), "AXRole");
    EXPECT_EQ(reads[0]["dropped"], 2u);
}

}  // namespace
