// The person's plans on an in-process desktop: typing kept up for a while as the idle timer
// sees it, a switch of the front application after some more posted events or at a time,
// the refusals of both verbs, and windows whose owner the window list leaves out.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/json.h"
#include "sim/desktop.h"
#include "sim/scene.h"
#include "support/temp_dir.h"

namespace {

using common::Json;
using namespace std::chrono_literals;

// Three applications with one window each, Notes (pid 501) at the front. The tests rely on these
// pids and window ids: Tools (506) and Shade (507) are the targets of switches, and their
// listed_owner values decide which owner fields the window list shows.
Json scene() {
    auto app = [](const char* name, const char* bundle, pid_t pid, Json window) {
        return Json{{"name", name},
                    {"bundle_id", bundle},
                    {"pid", pid},
                    {"windows", Json::array({window})}};
    };
    return {{"front", "com.example.notes"},
            {"apps",
             {app("Notes", "com.example.notes", 501,
                  {{"id", 11}, {"title", "Shopping"}, {"frame", {100, 100, 400, 300}}}),
              app("Tools", "com.example.tools", 506,
                  {{"id", 61}, {"frame", {0, 0, 50, 50}}, {"listed_owner", "pid"}}),
              app("Shade", "com.example.shade", 507,
                  {{"id", 71}, {"frame", {0, 0, 50, 50}}, {"listed_owner", "none"}})}}};
}

class PersonPlans : public ::testing::Test {
  protected:
    void SetUp() override {
        auto model = sim::build_scene(scene(), dir_.path().string());
        ASSERT_TRUE(model) << model.error().render();
        desktop_ = std::make_unique<sim::Desktop>(std::move(*model));
    }
    // A request with no reply gives a null Json, on which contains() returns false instead of
    // throwing.
    Json call(Json request) { return desktop_->handle(request, caller_).value_or(Json()); }
    double idle() { return call({{"op", "cg.idle"}})["v"].get<double>(); }
    pid_t front() {
        // Kept in a local because a loop straight over call(...)["v"] could hold a reference into
        // a destroyed temporary.
        const Json apps = call({{"op", "apps"}});
        for (const Json& app : apps["v"])
            if (app["front"] == true) return app["pid"].get<pid_t>();
        return 0;
    }
    // Posts one event to pid 501 whichever application is at the front; a front_after plan counts
    // it all the same.
    void post_key() {
        call({{"op", "cg.post"}, {"mode", "pid"}, {"pid", 501}, {"ev", {{"type", "key_up"}}}});
    }

    // Declared before desktop_, so it is destroyed after the desktop that was built with its path.
    test_support::TempDir dir_;
    std::unique_ptr<sim::Desktop> desktop_;
    sim::Caller caller_{4242, 1};
};

TEST_F(PersonPlans, TypingKeptUpHoldsTheIdleTimerUntilItEndsOrThePersonGoesIdle) {
    // Starting from 10 s idle makes the small values below show that typing resets the timer.
    call({{"op", "idle"}, {"seconds", 10}});
    ASSERT_FALSE(call({{"op", "typing"}, {"seconds", 0.3}, {"every_ms", 50}}).contains("error"));
    const auto start = std::chrono::steady_clock::now();
    // Sampling for 250 ms ends before the 0.3 s of typing does. With a key each 50 ms the idle
    // time may not pass 0.05 s; the bound adds 0.1 ms of slack.
    while (std::chrono::steady_clock::now() - start < 250ms) {
        EXPECT_LE(idle(), 0.0501);
        std::this_thread::sleep_for(20ms);
    }
    // At 0.5 s about 0.2 s have passed since the last key. The lower bound leaves 50 ms of room,
    // and the upper one shows that the timer did not jump back to 10 s.
    std::this_thread::sleep_until(start + 500ms);
    EXPECT_GE(idle(), 0.15);  // the last key came at 0.3 s
    EXPECT_LT(idle(), 1.0);

    call({{"op", "typing"}, {"seconds", 60}});
    EXPECT_LT(idle(), 0.11);
    // Ends the typing plan with almost 60 s left; if it still ran, its keys would pull the idle
    // time back down.
    call({{"op", "idle"}, {"seconds", 5}});
    EXPECT_GE(idle(), 5.0);
}

TEST_F(PersonPlans, APlannedSwitchComesRightAfterItsEventsOrAtItsTime) {
    // The first key leaves one event to go, so Notes stays; the second fires the plan, and the
    // next front() already sees 506.
    call({{"op", "front_after"}, {"bundle_id", "com.example.tools"}, {"events", 2}});
    post_key();
    EXPECT_EQ(front(), 501);
    post_key();
    EXPECT_EQ(front(), 506);
    post_key();  // the plan was used up
    EXPECT_EQ(front(), 506);

    // With zero events to wait for, the switch needs no post at all.
    call({{"op", "front_after"}, {"bundle_id", "com.example.notes"}, {"events", 0}});
    EXPECT_EQ(front(), 501);

    call({{"op", "front_after"}, {"bundle_id", "com.example.shade"}, {"seconds", 0.1}});
    EXPECT_EQ(front(), 501);
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(front(), 507);  // at the first request after its time

    // Of events and time, whichever comes first.
    call({{"op", "front_after"},
          {"bundle_id", "com.example.notes"},
          {"events", 1},
          {"seconds", 60}});
    post_key();
    EXPECT_EQ(front(), 501);
}

TEST_F(PersonPlans, BadPlansAreRefused) {
    struct Case {
        Json request;
        const char* error;
    };
    const std::vector<Case> cases = {
        {{{"op", "front_after"}, {"bundle_id", "com.example.none"}, {"events", 1}},
         "no running application with bundle identifier com.example.none"},
        {{{"op", "front_after"}, {"bundle_id", "com.example.tools"}},
         "bad request: front_after needs \"events\" or \"seconds\""},
        {{{"op", "front_after"}, {"bundle_id", "com.example.tools"}, {"events", -1}},
         "bad request: \"events\" must be an integer ≥ 0"},
        {{{"op", "front_after"}, {"bundle_id", "com.example.tools"}, {"events", 1.5}},
         "bad request: \"events\" must be an integer ≥ 0"},
        {{{"op", "typing"}, {"seconds", -1}}, "bad request: \"seconds\" must be a number ≥ 0"},
        {{{"op", "typing"}, {"seconds", 1}, {"every_ms", 0}},
         "bad request: \"every_ms\" must be a number ≥ 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.dump());
        EXPECT_EQ(call(c.request)["error"], c.error);
    }
    // Had a plan with -1 or 1.5 events been stored, this post could bring Tools (506) forward.
    post_key();
    EXPECT_EQ(front(), 501);  // no refused plan was kept
}

TEST_F(PersonPlans, TheWindowListLeavesOutTheOwnerAsTheSceneSays) {
    std::map<std::int64_t, Json> listed;
    const Json windows = call({{"op", "cg.windows"}});
    for (const Json& w : windows["v"]["array"])
        listed[w["dict"]["kCGWindowNumber"].get<std::int64_t>()] = w["dict"];
    EXPECT_EQ(listed[11]["kCGWindowOwnerName"], "Notes");
    EXPECT_EQ(listed[11]["kCGWindowOwnerPID"], 501);
    EXPECT_FALSE(listed[61].contains("kCGWindowOwnerName"));
    EXPECT_EQ(listed[61]["kCGWindowOwnerPID"], 506);
    EXPECT_FALSE(listed[71].contains("kCGWindowOwnerName"));
    EXPECT_FALSE(listed[71].contains("kCGWindowOwnerPID"));

    Json bad = scene();
    // Spoils the window of the second application; the message must name that place by zero-based
    // indexes.
    bad["apps"][1]["windows"][0]["listed_owner"] = "nobody";
    auto refused = sim::build_scene(bad, dir_.path().string());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().render(),
              "apps[1].windows[0].listed_owner: expected \"name\", \"pid\" or \"none\"");
}

}  // namespace
