/*
 * Sends single request lines through `computer::run_tool` and checks the refusals that come back
 * with no desktop set up: first a recorded Stop, then a missing or non-string `app`. The fixture
 * owns the Stop registry and the state store that its calls share. The last test needs neither and
 * reads parsed JSON straight into `ToolArguments`.
 */
#include "computer/tool_call.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "common/clock.h"
#include "common/json.h"
#include "computer/request.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using computer::RequestContext;
using computer::ToolArguments;

class ToolCallTest : public testing::Test {
  protected:
    void SetUp() override {
        // The lambda reads `home_` through `this` when it is called, so the registry must not
        // outlive the fixture's paths. Being declared after `clock_` and `home_`, `stops_` is
        // destroyed before them.
        stops_ = std::make_unique<computer::ui::StopRegistry>(clock_, [this] { return home_; });
    }

    common::Result<common::Json> call(const std::string& line) {
        auto request = computer::Request::parse(line);
        EXPECT_TRUE(request.has_value());
        return computer::run_tool(store_, RequestContext::from_request(*request),
                                  {.stops = stops_.get()});
    }
    void press_stop(std::string session, std::optional<std::string> turn) {
        // `record_stop` takes no arguments: the session and turn it applies to are the ones set
        // here, so this has to come first.
        stops_->set_current_activity(std::move(session), std::move(turn));
        stops_->record_stop();
    }

    common::ManualClock clock_;
    test_support::TempDir home_dir_{"tool-call-test"};
    fs::path home_ = home_dir_.path();
    std::unique_ptr<computer::ui::StopRegistry> stops_;
    computer::mac::StateStore store_;
};

TEST_F(ToolCallTest, StopComesBeforeEverythingElse) {
    press_stop("s", "t");
    const std::string stopped =
        "stopped_by_user: the person pressed Stop on their screen; do not use it again in this "
        "turn";
    // The second line has no `args` and the third no `tool`, yet both get the Stop message, which
    // shows that the Stop is looked at before the request's contents.
    for (const char* line : {
             R"({"op":"tool","tool":"computer_get_state","session":"s","turn":"t","args":{}})",
             R"({"op":"tool","tool":"computer_open_app","session":"s","turn":"t"})",
             R"({"op":"tool","session":"s","turn":"t","args":{"app":"Nothing"}})",
         }) {
        SCOPED_TRACE(line);
        auto result = call(line);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().render(), stopped);
    }
    // Another turn of the same session proceeds (and so meets the missing `app`).
    auto next_turn =
        call(R"({"op":"tool","tool":"computer_get_state","session":"s","turn":"t2","args":{}})");
    ASSERT_FALSE(next_turn);
    EXPECT_EQ(next_turn.error().render(),
              "`app` is required (a bundle_id or name from computer_list_apps)");
}

TEST_F(ToolCallTest, AppMustBeAString) {
    // Absent, number, null and array values share one message; nothing is converted to a string.
    for (const char* args : {R"({})", R"({"app":7})", R"({"app":null})", R"({"app":["Mail"]})"}) {
        SCOPED_TRACE(args);
        auto result =
            call(std::string(R"({"op":"tool","tool":"computer_get_state","args":)") + args + "}");
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().render(),
                  "`app` is required (a bundle_id or name from computer_list_apps)");
    }
}

TEST_F(ToolCallTest, CommonArgumentsAndTheirDefaults) {
    struct Case {
        const char* args;
        bool screenshot;
        std::uint64_t max_elements;
        std::optional<std::uint32_t> window;
    };
    // Values of the wrong kind fall back to the defaults instead of failing: "no" gives true, -3
    // gives 1500 and 1.5 gives no window. 4294967297 is 2^32 + 1, hence window 1, while
    // `max_elements` takes the full 64-bit range.
    const Case cases[] = {
        {R"({})", true, 1500, std::nullopt},
        {R"({"screenshot":false,"max_elements":10,"window":77})", false, 10, 77},
        {R"({"screenshot":"no","max_elements":-3,"window":1.5})", true, 1500, std::nullopt},
        // The low 32 bits of the window count.
        {R"({"window":4294967297})", true, 1500, 1},
        {R"({"max_elements":18446744073709551615})", true, 18446744073709551615ull, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        auto parsed = common::parse_json(c.args);
        ASSERT_TRUE(parsed);
        const ToolArguments args = ToolArguments::from_args(*parsed);
        EXPECT_EQ(args.screenshot, c.screenshot);
        EXPECT_EQ(args.max_elements, c.max_elements);
        EXPECT_EQ(args.window, c.window);
    }
}

}  // namespace
