// Tool calls against a desktop from a test scene: where an unknown tool name is answered,
// what the overlay is told (before any tool can fail), and labels that keep typed secrets
// off the screen.
#include "computer/tool_call.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "common/clock.h"
#include "common/json.h"
#include "computer/call_overlay.h"
#include "computer/mac/apps.h"
#include "computer/request.h"
#include "computer/ui/recording_screen.h"
#include "support/served_desktop.h"
#include "tools/tool_table.h"

namespace computer {
namespace {

namespace fs = std::filesystem;
using common::Json;

// A parse failure is recorded without ending the test, and a null value stands in for the request,
// so the rest of a case table still runs.
Json json(const char* text) {
    auto parsed = common::parse_json(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed ? *parsed : Json();
}

const std::string kScene = std::string(NIVRA_SOURCE_DIR) + "/tests/scenes/secure_fields.json";

// Runs tool calls in this process against a served scene. `call` sends a request through the
// parser and `run_tool`, `look_at` fills `store_` with numbered elements, and the tests then
// compare the returned text with what `screen_` recorded. The store, overlay and screen last for a
// whole test, so state ids and events carry over from one call to the next.
class ToolCallOnDesktop : public ::testing::Test {
  protected:
    void SetUp() override {
        // `mkdtemp` replaces the X's in place, so the pattern has to be a mutable string, and the
        // path must end in them.
        std::string pattern = (fs::temp_directory_path() / "tool-call-itest-XXXXXX").string();
        home_ = ::mkdtemp(pattern.data());
        // The lambda reads `home_` whenever it is called, so the directory has to be set before
        // the registry first asks for it.
        stops_ = std::make_unique<ui::StopRegistry>(clock_, [this] { return home_; });
        // The overlay is built on the registry, so `stops_` must exist first.
        overlay_ = std::make_unique<ui::Overlay>(screen_, *stops_, main_.setup(clock_));
    }
    void TearDown() override {
        // The overlay goes first, while the registry it was built on and the directory behind that
        // registry still exist.
        overlay_.reset();
        fs::remove_all(home_);
    }

    // Serialises the request and parses it again, so a test exercises the textual form,
    // wrong-typed fields included, and not just a ready-made context.
    common::Result<Json> call(Json request) {
        request["op"] = "tool";
        const std::string line = common::to_json(request);
        auto parsed = Request::parse(line);
        EXPECT_TRUE(parsed.has_value());
        auto result = run_tool(store_, RequestContext::from_request(*parsed),
                               {.stops = stops_.get(), .overlay = overlay_.get()});
        // Tests read `screen_.events` as soon as this returns, so overlay work queued for the main
        // thread has to be run here.
        main_.drain();
        return result;
    }
    // An unexpected success becomes a "no error: …" string holding the answer, so a comparison
    // with the expected error fails and shows what came back.
    std::string error_of(Json request) {
        auto result = call(std::move(request));
        return result ? "no error: " + common::to_json(*result) : result.error().render();
    }
    mac::AppInfo app(const std::string& name) {
        // The lookup has two layers, a result and an optional inside it; both must hold before the
        // double dereference.
        auto found = mac::resolve_app(name);
        EXPECT_TRUE(found && *found) << name;
        return found && *found ? **found : mac::AppInfo{};
    }
    // A capture of `name`, so its elements are numbered in the store.
    void look_at(const std::string& name) {
        // The session must be "s", the one the tests put in their `TargetContext`; elements
        // captured under another session would not serve those lookups.
        auto state = call({{"tool", "computer_get_state"},
                           {"session", "s"},
                           {"args", {{"app", name}, {"screenshot", false}}}});
        // A fatal assertion in a helper returns from the helper alone: the calling test goes on
        // with the previous `last_state_`.
        ASSERT_TRUE(state) << state.error().render();
        last_state_ = *state;
    }

    // Declared first, so the desktop is up before the other members are constructed and is
    // destroyed after them.
    test_support::ServedDesktop desktop_{kScene};
    common::ManualClock clock_;
    fs::path home_;
    std::unique_ptr<ui::StopRegistry> stops_;
    test_support::RecordingScreen screen_;
    test_support::ManualMainQueue main_;
    std::unique_ptr<ui::Overlay> overlay_;
    mac::StateStore store_;
    Json last_state_;
};

TEST_F(ToolCallOnDesktop, UnknownToolsAreNamedWhereToolExecutionWouldRunThem) {
    struct Case {
        Json request;
        std::string error;
    };
    // The rows follow the order of the checks: `app` present, application found, tool name known.
    // A missing or non-string `tool` reads as an empty name. The first two rows never reach an
    // application, which is why six calls leave four overlay events.
    const Case cases[] = {
        // The application comes first, so a call without `app` learns that first.
        {json(R"({"tool":"bogus","args":{}})"),
         "`app` is required (a bundle_id or name from computer_list_apps)"},
        {json(R"({"tool":"bogus","args":{"app":"Nothing"}})"),
         "`Nothing` is not running with a window; see computer_list_apps, or start it with "
         "computer_open_app"},
        {json(R"({"tool":"bogus","args":{"app":"Vault"}})"), "unknown computer tool `bogus`"},
        {json(R"({"tool":"computer_wait","args":{"app":"vault"}})"),
         "unknown computer tool `computer_wait`"},
        {json(R"({"args":{"app":"com.example.vault"}})"), "unknown computer tool ``"},
        {json(R"({"tool":7,"args":{"app":"Vault"}})"), "unknown computer tool ``"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(common::to_json(c.request));
        EXPECT_EQ(error_of(c.request), c.error);
    }
    // Each call that reached its application told the person so.
    EXPECT_EQ(screen_.events, (std::vector<std::string>{
                                  "show kov is using Vault", "show kov is using Vault · Waiting",
                                  "show kov is using Vault", "show kov is using Vault"}));
}

TEST_F(ToolCallOnDesktop, EveryToolOfTheTableReachesItsOwnRun) {
    for (const tools::ToolRow& row : tools::kToolTable) {
        SCOPED_TRACE(std::string(row.name));
        // Just `app` is passed, so many tools may fail on their missing arguments. That is fine
        // here, since the test asks solely whether the name was recognised.
        const std::string error =
            error_of({{"tool", row.name}, {"args", Json::object({{"app", "Vault"}})}});
        const std::string unknown = "unknown computer tool `" + std::string(row.name) + "`";
        // A helper operation of its own, or a step alone, is no tool of this operation.
        if (row.runs == tools::Runs::operation || row.runs == tools::Runs::wait) {
            EXPECT_EQ(error, unknown);
        } else {
            // Any other outcome passes, including success, because the "no error" text differs
            // from the unknown-tool message too.
            EXPECT_NE(error, unknown);
        }
    }
}

TEST_F(ToolCallOnDesktop, ActionToolsTellTheOverlayBeforeTheyFail) {
    EXPECT_EQ(error_of({{"tool", "computer_click"}, {"args", Json::object({{"app", "Vault"}})}}),
              "pass either `element` or both `x` and `y`");
    EXPECT_EQ(error_of({{"tool", "computer_steps"}, {"args", Json::object({{"app", "Vault"}})}}),
              "`steps` takes 1 to 7 actions");
    // Both calls failed on their arguments, yet both labels are there: the overlay is told before
    // the arguments are checked.
    EXPECT_EQ(screen_.events, (std::vector<std::string>{"show kov is using Vault · Clicking",
                                                        "show kov is using Vault"}));
}

TEST_F(ToolCallOnDesktop, AnUnknownToolWithAStaleStateIdGetsTheCurrentState) {
    look_at("Vault");
    const std::string current = last_state_.value("state_id", "");
    // The stale id is caught before the tool name is looked up, so even `bogus` gets a state back.
    // It arrives as a successful result with an `error` field, not as a failed one.
    auto stale = call({{"tool", "bogus"},
                       {"session", "s"},
                       {"args", {{"app", "Vault"}, {"state_id", "s999"}, {"screenshot", false}}}});
    ASSERT_TRUE(stale) << stale.error().render();
    EXPECT_EQ(stale->value("error", ""), "stale_state");
    EXPECT_EQ(stale->value("message", ""),
              "The state changed since that state_id; nothing was done. Here is the current "
              "state: choose again.");
    EXPECT_NE(stale->value("state_id", ""), current);
    // Sending back the id from the stale answer passes the state check, and the same call now gets
    // as far as the unknown name.
    EXPECT_EQ(error_of({{"tool", "bogus"},
                        {"session", "s"},
                        {"args", {{"app", "Vault"}, {"state_id", stale->value("state_id", "")}}}}),
              "unknown computer tool `bogus`");
}

TEST_F(ToolCallOnDesktop, WithoutAccessibilityAnUnknownToolMeetsThePermissionFirst) {
    desktop_.verb({{"op", "permission"}, {"name", "accessibility"}, {"on", false}});
    const std::string error =
        error_of({{"tool", "bogus"}, {"args", Json::object({{"app", "Vault"}})}});
    EXPECT_TRUE(error.starts_with("permission_missing: accessibility.")) << error;
}

TEST_F(ToolCallOnDesktop, GetStateTellsThePersonWhoLooksAtWhat) {
    auto state = call({{"tool", "computer_get_state"},
                       {"operator", "Ada"},
                       {"session", "s"},
                       {"turn", "t"},
                       {"args", {{"app", "Plain"}, {"screenshot", false}}}});
    ASSERT_TRUE(state) << state.error().render();
    // The label uses the request's `operator`; calls in this file that send none show "kov"
    // instead.
    EXPECT_EQ(screen_.events,
              std::vector<std::string>{"show Ada is using Plain · Looking at the window"});
    // A press of Stop now is charged to that session and turn.
    stops_->record_stop();
    // `record_stop` is given no session or turn, so the pair has to come from the call the overlay
    // showed last.
    EXPECT_TRUE(stops_->is_stopped("s", std::string("t")));
}

TEST_F(ToolCallOnDesktop, TypedTextStaysOffTheScreenForSecureFields) {
    look_at("Vault");
    const std::string tree = last_state_.value("tree", "");
    // The cases below address these fields as 2 and 3, so the numbering is pinned before they rely
    // on it.
    ASSERT_NE(tree.find("textfield \"User\" value=\"ada\" [2]"), std::string::npos) << tree;
    ASSERT_NE(tree.find("securetextfield \"Password\" focused [3]"), std::string::npos) << tree;
    const mac::AppInfo vault = app("Vault");
    const mac::AppInfo plain = app("Plain");
    const mac::AppInfo blank = app("Blank");
    struct Case {
        const char* what;
        const mac::AppInfo* app;
        Json args;
        std::string label;
    };
    // Text is quoted only where the field it would go to is known to be plain. Element 2 gives
    // “bob”, while element 3 gives a bare "Typing". The unknown element 99 falls back to the
    // focused field, here the password, and with nothing focused the text is withheld as well.
    // Plain and Blank are not captured in this test, so their rows depend on focus rather than on
    // stored elements.
    const Case cases[] = {
        {"the addressed secure field", &vault, {{"element", 3u}, {"text", "hunter2"}}, "Typing"},
        {"the addressed plain field", &vault, {{"element", 2u}, {"text", "bob"}}, "Typing “bob”"},
        {"the focused secure field", &vault, Json::object({{"text", "hunter2"}}), "Typing"},
        {"an element not in the state: the focused one",
         &vault,
         {{"element", 99u}, {"text", "hunter2"}},
         "Typing"},
        {"the focused plain field", &plain, Json::object({{"text", "hello"}}), "Typing “hello”"},
        {"nothing focused", &blank, Json::object({{"text", "hello"}}), "Typing"},
        {"no text to hide", &vault, Json::object({{"element", 3u}}), "Typing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const mac::TargetContext target{"s", *c.app};
        EXPECT_EQ(call_activity_label(store_, target, "computer_type", std::nullopt, c.args),
                  c.label);
    }
    // Other tools keep their labels.
    const mac::TargetContext target{"s", vault};
    // This label names the field but leaves out the value being set.
    EXPECT_EQ(call_activity_label(store_, target, "computer_set_value", "Password",
                                  {{"element", 3u}, {"value", "x"}}),
              "Setting “Password”");
}

TEST_F(ToolCallOnDesktop, TargetDescriptionsComeFromTheStoredElements) {
    look_at("Vault");
    const mac::AppInfo vault = app("Vault");
    const mac::TargetContext target{"s", vault};
    EXPECT_EQ(target_description(store_, target, Json::object({{"element", 2u}})), "User");
    // Long titles are cut to 30 characters, counting the ellipsis: 29 from the title and then "…".
    EXPECT_EQ(target_description(store_, target, Json::object({{"element", 4u}})),
              "A button with a title much lo…");
    EXPECT_EQ(target_description(store_, target, Json::object({{"element", 0u}})), std::nullopt);
    EXPECT_EQ(target_description(store_, target, Json::object({{"element", 9u}})), std::nullopt);
    // Coordinates give no description, so a click by point is labelled without a target name.
    EXPECT_EQ(target_description(store_, target, {{"x", 5}, {"y", 5}}), std::nullopt);
}

}  // namespace
}  // namespace computer
