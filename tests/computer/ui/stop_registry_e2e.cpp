// Two helpers on one configuration home, as two agents on one Mac run them against one
// desktop: the person's Stop pressed on either helper's panel is on disk after both have
// saved, refuses the same session and turn in the other helper, and a check of a later turn
// in either removes it for both.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "common/json.h"
#include "computer/ui/stop_registry_file.h"
#include "support/desktop_process.h"
#include "support/files.h"
#include "support/helper_process.h"

namespace {

using common::Json;
using computer::ui::StopMap;
using test_support::HelperProcess;

const std::string kStopped =
    "stopped_by_user: the person pressed Stop on their screen; do not use it again in this turn";

class TwoHelpersOnOneHome : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(desktop_.ready()); }

    // A computer_get_state call of `session` in `turn`: the whole response.
    Json look(HelperProcess& helper, const std::string& session, const std::string& turn,
              const std::string& app = "Forms") {
        return helper.request({{"id", ++next_id_},
                               {"op", "tool"},
                               {"tool", "computer_get_state"},
                               {"session", session},
                               {"turn", turn},
                               {"args", {{"app", app}, {"screenshot", false}}}});
    }

    // The person presses Stop on the status panel (a layer-25 panel 400 points wide) that
    // `helper` shows; true once the desktop has hidden that panel.
    bool press_stop_on(HelperProcess& helper) {
        const pid_t pid = helper.program().pid();
        const std::uint64_t mark = desktop_.log_mark();
        std::optional<Json> panel = until([&]() -> std::optional<Json> {
            for (const Json& w : desktop_.verb({{"op", "windows"}}))
                if (w.value("pid", 0) == pid && w.value("layer", 0) == 25 &&
                    w["bounds"][2] == 400.0)
                    return w;
            return std::nullopt;
        });
        if (!panel) return false;
        const Json& b = (*panel)["bounds"];
        desktop_.verb(
            {{"op", "click"}, {"x", b[0].get<double>() + 359}, {"y", b[1].get<double>() + 20}});
        return until([&]() -> std::optional<bool> {
                   for (const Json& e : desktop_.log_of("panel_hidden", mark))
                       if (e.value("pid", 0) == pid) return true;
                   return std::nullopt;
               })
            .has_value();
    }

    std::optional<StopMap> on_disk() const {
        return computer::ui::parse_stops(test_support::read_file(
            std::filesystem::path(desktop_.home()) / ".kov" / computer::ui::kStopsFileName));
    }

    // What `probe` finds within ten seconds, asked every 20 ms.
    template <typename Probe>
    static auto until(Probe probe) -> decltype(probe()) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            if (auto found = probe()) return found;
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    test_support::DesktopProcess desktop_{"tool_flow.json"};
    HelperProcess first_{desktop_.environment()};
    HelperProcess second_{desktop_.environment()};
    int next_id_ = 0;
};

TEST_F(TwoHelpersOnOneHome, EachSeesTheOthersStopsAndNeitherSaveLosesThem) {
    // The second helper reads the home before any Stop exists: a call for an application
    // that is not running passes the Stop check and shows no panel.
    EXPECT_EQ(test_support::error_of(look(second_, "b", "t", "Nothing at all")),
              "`Nothing at all` is not running with a window; see computer_list_apps, or start "
              "it with computer_open_app");

    test_support::result_of(look(first_, "a", "t"));
    ASSERT_TRUE(press_stop_on(first_));
    test_support::result_of(look(second_, "b", "t"));
    ASSERT_TRUE(press_stop_on(second_));
    const StopMap both = on_disk().value_or(StopMap{});
    EXPECT_EQ(both.size(), 2u);
    for (const char* session : {"a", "b"}) {
        SCOPED_TRACE(session);
        EXPECT_TRUE(both.contains(session) && both.at(session).turn == "t");
    }

    // Each helper refuses the session and turn that the person stopped in the other.
    EXPECT_EQ(test_support::error_of(look(second_, "a", "t")), kStopped);
    EXPECT_EQ(test_support::error_of(look(first_, "b", "t")), kStopped);

    // A later turn of "a" in the first helper goes ahead and ends the Stop for both.
    test_support::result_of(look(first_, "a", "t2"));
    EXPECT_FALSE(on_disk().value_or(StopMap{}).contains("a"));
    EXPECT_TRUE(on_disk().value_or(StopMap{}).contains("b"));
    test_support::result_of(look(second_, "a", "t"));
    EXPECT_EQ(test_support::error_of(look(second_, "b", "t")), kStopped);
}

}  // namespace
