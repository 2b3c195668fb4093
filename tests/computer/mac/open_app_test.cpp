// The rules of `computer_open_app` on a manual clock: its errors, the poll after `open`, the
// ten-second wait and the settling pause, against fake steps.
#include "computer/mac/open_app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "common/json.h"

namespace computer::mac {
namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

// Stands in for the real steps of computer_open_app. Each override logs its call, and those with
// something to return hand back what the test has set, so a test scripts the outcome first, runs
// the tool, then reads the logs. Times are milliseconds since this object was built, read from the
// same clock the tool waits on, so the tool's pauses show up as exact numbers.
class FakeSteps final : public OpenAppSteps {
  public:
    // The clock is kept by reference and must outlive the fake. Its current time becomes zero for
    // the logs, so several fakes can follow one another on one clock.
    explicit FakeSteps(common::ManualClock& clock) : clock_(clock), start_(clock.now()) {}

    // The defaults describe an open that succeeds, no listed application and a working capture.
    // Each test replaces only the step it is about.
    common::Result<common::ChildResult> open_result = common::ChildResult{0, {}, "", ""};
    // The applications listed at a given time since the start.
    std::function<std::vector<AppInfo>(Ms)> apps = [](Ms) { return std::vector<AppInfo>{}; };
    common::Result<common::Json> capture_result = common::Json{{"state_id", "s1"}};

    // Separate logs: they give the time of each call but not the order of two calls made at the
    // same moment.
    std::vector<std::string> opened;
    std::vector<Ms> polls;
    std::vector<std::pair<std::string, Ms>> announced;
    std::vector<std::pair<std::string, Ms>> captured;

    common::Result<common::ChildResult> run_open(const std::string& bundle_id) override {
        opened.push_back(bundle_id);
        return open_result;
    }
    std::vector<AppInfo> running_apps() override {
        // Logged before the list is built, so a poll that finds nothing is counted too. Recording
        // does not move the clock, so both readings agree.
        polls.push_back(elapsed());
        return apps(elapsed());
    }
    void announce(const AppInfo& app) override { announced.emplace_back(app.name, elapsed()); }
    common::Result<common::Json> capture(const AppInfo& app) override {
        // The pid is joined to the name so that a test can tell apart two processes with the same
        // bundle identifier.
        captured.emplace_back(app.name + " " + std::to_string(app.pid), elapsed());
        return capture_result;
    }

    Ms elapsed() const { return std::chrono::duration_cast<Ms>(clock_.now() - start_); }

  private:
    common::ManualClock& clock_;
    common::Clock::Monotonic start_;
};

AppInfo app(std::string name, std::string bundle_id, std::int32_t pid) {
    return AppInfo{std::move(name), std::move(bundle_id), {}, pid};
}

common::Result<common::Json> open(FakeSteps& steps, common::ManualClock& clock,
                                  const common::Json& args) {
    return computer_open_app(args, steps, clock);
}

TEST(OpenApp, BundleIdMustBeAString) {
    common::ManualClock clock;
    // A missing key, a number and null must all give the same error, and open must not have been
    // run.
    for (const char* args : {R"({})", R"({"bundle_id":7})", R"({"bundle_id":null})"}) {
        SCOPED_TRACE(args);
        FakeSteps steps(clock);
        auto result = open(steps, clock, *common::parse_json(args));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().render(), "missing bundle_id");
        EXPECT_TRUE(steps.opened.empty());
    }
}

TEST(OpenApp, FailuresOfOpenItself) {
    common::ManualClock clock;
    const common::Json args = {{"bundle_id", "com.example.none"}};
    {
        FakeSteps steps(clock);
        // The expected message keeps only the second text of this error, behind the prefix "open:
        // "; the first text must not appear.
        steps.open_result = common::fail(
            common::Error("cannot start /usr/bin/open", "No such file or directory (os error 2)"));
        auto result = open(steps, clock, args);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().render(), "open: No such file or directory (os error 2)");
        EXPECT_TRUE(steps.polls.empty());
    }
    {
        FakeSteps steps(clock);
        // The complaint is expected without its surrounding whitespace, and the byte FF, which is
        // not valid UTF-8, as the replacement character EF BF BD.
        steps.open_result =
            common::ChildResult{1, {}, "", "\n  Unable to find application named \xff.\n"};
        auto result = open(steps, clock, args);
        ASSERT_FALSE(result);
        EXPECT_EQ(
            result.error().render(),
            "could not open com.example.none: Unable to find application named \xEF\xBF\xBD.");
        // A failed open ends the call before the first poll, so there is no ten-second wait.
        EXPECT_TRUE(steps.polls.empty());
    }
    {
        // Ended by a signal: no exit status is not success either.
        FakeSteps steps(clock);
        steps.open_result = common::ChildResult{std::nullopt, 9, "", ""};
        auto result = open(steps, clock, args);
        ASSERT_FALSE(result);
        // With no error output the message simply ends after the colon and space.
        EXPECT_EQ(result.error().render(), "could not open com.example.none: ");
    }
}

TEST(OpenApp, ARunningAppIsFoundOnTheFirstPollAndGivenTimeToSettle) {
    common::ManualClock clock;
    FakeSteps steps(clock);
    steps.apps = [](Ms) {
        return std::vector<AppInfo>{app("Other", "com.example.other", 7),
                                    app("Notes", "com.example.notes", 501),
                                    app("Notes Helper", "com.example.notes", 502)};
    };
    auto result = open(steps, clock, {{"bundle_id", "com.example.notes"}, {"screenshot", false}});
    ASSERT_TRUE(result) << result.error().render();
    EXPECT_EQ(steps.opened, std::vector<std::string>{"com.example.notes"});
    // The first poll comes before any pause, so an application already running costs only the 300
    // ms of settling.
    EXPECT_EQ(steps.polls, std::vector<Ms>{0ms});
    // The front-most process of the identifier is the one announced and captured.
    EXPECT_EQ(steps.announced, (std::vector<std::pair<std::string, Ms>>{{"Notes", 300ms}}));
    EXPECT_EQ(steps.captured, (std::vector<std::pair<std::string, Ms>>{{"Notes 501", 300ms}}));
    // The result is the capture's own object with "done" added to it.
    EXPECT_EQ(*result, (common::Json{{"state_id", "s1"}, {"done", "opened Notes"}}));
}

TEST(OpenApp, ThePollFoldsAsciiCaseOnly) {
    common::ManualClock clock;
    FakeSteps steps(clock);
    steps.apps = [](Ms) {
        return std::vector<AppInfo>{app("Straße", "com.example.STRASSE", 9),
                                    app("Notes", "Com.Example.Notes", 501)};
    };
    auto result = open(steps, clock, {{"bundle_id", "com.example.notes"}});
    ASSERT_TRUE(result) << result.error().render();
    EXPECT_EQ(result->value("done", ""), "opened Notes");
}

TEST(OpenApp, PollsEvery200MsUntilAWindowShows) {
    common::ManualClock clock;
    FakeSteps steps(clock);
    // The window appears at 700 ms, between two polls: the one at 600 ms misses it and the one at
    // 800 ms finds it.
    steps.apps = [](Ms at) {
        if (at < 700ms) return std::vector<AppInfo>{};
        return std::vector<AppInfo>{app("Slow", "com.example.slow", 600)};
    };
    auto result = open(steps, clock, {{"bundle_id", "com.example.slow"}});
    ASSERT_TRUE(result) << result.error().render();
    EXPECT_EQ(steps.polls, (std::vector<Ms>{0ms, 200ms, 400ms, 600ms, 800ms}));
    // Found at 800 ms plus 300 ms of settling gives 1100 ms; settling counts from the poll that
    // found the window, not from its appearance.
    EXPECT_EQ(steps.captured.at(0).second, 1100ms);
}

TEST(OpenApp, NoWindowWithinTenSecondsIsAnError) {
    common::ManualClock clock;
    FakeSteps steps(clock);
    auto result = open(steps, clock, {{"bundle_id", "com.example.windowless"}});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().render(),
              "com.example.windowless started but shows no window yet; call computer_list_apps "
              "again shortly");
    // The poll at exactly 10 s has not waited more than 10 s yet.
    EXPECT_EQ(steps.polls.front(), 0ms);
    EXPECT_EQ(steps.polls.back(), 10200ms);
    // From 0 to 10200 ms in steps of 200 ms there are 51 intervals, hence 52 polls.
    EXPECT_EQ(steps.polls.size(), 52u);
    EXPECT_TRUE(steps.announced.empty());
    EXPECT_TRUE(steps.captured.empty());
}

TEST(OpenApp, ACaptureFailureIsTheToolsFailure) {
    common::ManualClock clock;
    FakeSteps steps(clock);
    steps.apps = [](Ms) { return std::vector<AppInfo>{app("Notes", "com.example.notes", 501)}; };
    steps.capture_result = common::fail("permission_missing: accessibility");
    auto result = open(steps, clock, {{"bundle_id", "com.example.notes"}});
    ASSERT_FALSE(result);
    // The capture's error comes through unchanged, with no prefix about opening.
    EXPECT_EQ(result.error().render(), "permission_missing: accessibility");
    // The person was told before the capture.
    EXPECT_EQ(steps.announced.size(), 1u);
}

}  // namespace
}  // namespace computer::mac
