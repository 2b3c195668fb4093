// Long tool calls through nivra-mcp: a call whose request carries a progress token is kept
// alive with progress notifications while it runs, and a batch that would wait longer than
// a client waits for an answer is refused before anything runs.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/json.h"
#include "mcp/mcp_session.h"

namespace {

using common::Json;
using namespace mcp_test;
using namespace std::chrono_literals;

struct Arrival {
    Json message;
    std::chrono::steady_clock::time_point at;
};

// The messages up to and including the answer with `id`, each with the time it came.
std::vector<Arrival> messages_until_answer(Session& session, int id) {
    std::vector<Arrival> messages;
    for (;;) {
        Json message = session.next(20s);
        if (message.is_null()) return messages;
        messages.push_back({message, std::chrono::steady_clock::now()});
        if (message.contains("id") && message["id"] == id) return messages;
    }
}

TEST(McpProgress, ARunningCallWithAProgressTokenIsReportedEveryFewSeconds) {
    for (const bool stateless : {false, true}) {
        SCOPED_TRACE(stateless ? "stateless" : "legacy");
        // The stand-in takes 5 s over a scroll.
        Session session(true, {}, {{"FAKE_HELPER_SLOW", "5"}});
        Json meta = stateless ? stateless_meta() : Json::object();
        if (!stateless) session.initialize();
        meta["progressToken"] = "scroll-1";
        const auto sent = std::chrono::steady_clock::now();
        session.process().send(request(
            1, "tools/call", with_meta(call_params("computer_scroll", {{"app", "A"}}), meta)));
        std::vector<Arrival> messages = messages_until_answer(session, 1);
        ASSERT_FALSE(messages.empty());
        const Json answer = messages.back().message;
        EXPECT_EQ(answer["id"], 1);
        EXPECT_FALSE(answer["result"].contains("isError")) << answer;
        EXPECT_EQ(answer["result"].contains("resultType"), stateless) << answer;
        messages.pop_back();
        ASSERT_GE(messages.size(), 2u) << "5 s with no more than one progress notification";
        double last = 0;
        auto previous = sent;
        for (const Arrival& arrival : messages) {
            const Json& progress = arrival.message;
            EXPECT_EQ(progress["method"], "notifications/progress") << progress;
            EXPECT_EQ(progress["params"]["progressToken"], "scroll-1");
            EXPECT_GT(progress["params"]["progress"].get<double>(), last) << "not increasing";
            last = progress["params"]["progress"].get<double>();
            EXPECT_LT(arrival.at - previous, 5s) << "a gap of 5 s without progress";
            previous = arrival.at;
        }
    }
}

TEST(McpProgress, ACallWithoutATokenSendsOnlyItsAnswer) {
    Session session(true, {}, {{"FAKE_HELPER_SLOW", "3"}});
    session.initialize();
    session.process().send(
        request(1, "tools/call", call_params("computer_scroll", {{"app", "A"}})));
    const std::vector<Arrival> messages = messages_until_answer(session, 1);
    ASSERT_EQ(messages.size(), 1u) << messages.front().message;
    EXPECT_EQ(messages[0].message["id"], 1);
}

Json waits(std::vector<Json> ms) {
    Json steps = Json::array();
    for (Json& wait : ms) {
        Json args = Json::object();
        if (!wait.is_null()) args["ms"] = std::move(wait);
        steps.push_back({{"tool", "computer_wait"}, {"args", std::move(args)}});
    }
    return steps;
}

// Clients give up on a call after 60 s, so the waits of one batch may add up to 45 s there;
// each wait counts as the helper runs it (500 ms by default, 10 s at most).
TEST(McpLongBatches, ABatchThatWaitsTooLongIsRefusedBeforeItRuns) {
    struct Case {
        const char* what;
        Json steps;
        bool refused;
    } cases[] = {
        {"45 s exactly", waits({10000, 10000, 10000, 10000, 5000}), false},
        {"50 s", waits({10000, 10000, 10000, 10000, 10000}), true},
        {"waits beyond 10 s count as 10 s", waits({60000, 60000, 60000, 10000}), false},
        {"46 s, with defaults", waits({10000, 10000, 10000, 10000, 5000, nullptr, nullptr}), true},
        {"a wrongly typed wait counts as its default",
         waits({10000, 10000, 10000, 10000, 4000, "9000"}), false},
        {"a click between the waits",
         Json::array({{{"tool", "computer_click"}, {"args", {{"element", 2}}}},
                      {{"tool", "computer_wait"}, {"args", {{"ms", 10000}}}}}),
         false},
    };
    Session session(true);
    session.initialize();
    int id = 0;
    std::size_t reached = 0;
    for (const Case& c : cases) {
        Json result = session.call(++id, "computer_steps", {{"app", "A"}, {"steps", c.steps}});
        if (c.refused) {
            EXPECT_EQ(result["isError"], true) << c.what << result;
            const std::string text = first_text(result);
            EXPECT_NE(text.find("45 s"), std::string::npos) << text;
            EXPECT_NE(text.find("Split the batch"), std::string::npos) << text;
            EXPECT_NE(text.find("nothing was done"), std::string::npos) << text;
        } else {
            EXPECT_FALSE(result.contains("isError")) << c.what << result;
            ++reached;
        }
        EXPECT_EQ(session.helper_requests().size(), reached) << c.what;
    }
}

}  // namespace
