// The desktop's bookkeeping verbs: request counts per op, for counting a client's platform
// calls, and the pasteboard a person may fill.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "sim/desktop.h"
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

}  // namespace
