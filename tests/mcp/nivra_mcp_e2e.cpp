// nivra-mcp as a host runs it: raw JSON-RPC lines on its standard input and output, with
// the real helper on the embedded default desktop, or with the stand-in helper
// (tests/mcp/fake-helper) where a test needs the child to crash, end, be slow, or show what
// it received.
#include <gtest/gtest.h>

#include <sched.h>

#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/json.h"
#include "mcp/mcp_process.h"
#include "mcp/mcp_session.h"

namespace {

using common::Json;
using mcp_test::McpProcess;
using namespace mcp_test;
using namespace std::chrono_literals;

TEST(McpLifecycle, InitializeNegotiatesTheRevision) {
    struct Case {
        const char* asked;
        const char* answered;
    } cases[] = {{"2025-11-25", "2025-11-25"}, {"2025-06-18", "2025-06-18"},
                 {"2025-03-26", "2025-03-26"}, {"2024-11-05", "2024-11-05"},
                 {"1999-01-01", "2025-11-25"}, {"", "2025-11-25"}};
    for (const Case& c : cases) {
        Session session;
        Json answer = session.initialize(c.asked);
        EXPECT_EQ(answer["id"], 0);
        EXPECT_EQ(answer["result"]["protocolVersion"], c.answered) << c.asked;
        EXPECT_EQ(answer["result"]["serverInfo"]["name"], "nivra-mcp");
        EXPECT_EQ(answer["result"]["capabilities"], parse(R"({"tools":{"listChanged":false}})"));
    }
}

TEST(McpLifecycle, OnlyPingIsServedBeforeInitializeAndInitializeOnlyOnce) {
    Session session;
    EXPECT_EQ(session.ask(request(1, "ping")), parse(R"({"id":1,"jsonrpc":"2.0","result":{}})"));
    EXPECT_EQ(session.ask(request(2, "tools/list"))["error"]["code"], -32600);
    EXPECT_EQ(session.ask(request("i", "initialize", Json::object()))["error"]["code"], -32602);
    EXPECT_EQ(session.initialize()["result"]["protocolVersion"], "2025-11-25");
    Json again = session.ask(request(3, "initialize", initialize_params()));
    EXPECT_EQ(again["error"]["code"], -32600);
    EXPECT_EQ(session.ask(request(4, "tools/list"))["result"]["tools"].size(), 13u);
}

TEST(McpLifecycle, AHelperThatCannotStartFailsInitialize) {
    Session session(false, {"--helper", "/nonexistent/nivra-screen-helper"});
    Json answer = session.ask(request(1, "initialize", initialize_params()));
    EXPECT_EQ(answer["error"]["code"], -32603);
    EXPECT_TRUE(std::string(answer["error"]["message"]).starts_with("cannot start the helper"))
        << answer;
}

// Every malformed or unexpected message is answered as JSON-RPC says (or not at all, for
// notifications and responses), and the server goes on.
TEST(McpBadInput, EachIsAnsweredAndTheSessionGoesOn) {
    struct Case {
        std::string line;
        std::string answer;  // empty: no answer
    } cases[] = {
        {"hello",
         R"({"error":{"code":-32700,"message":"Parse error: expected value at line 1 column 1"},"id":null,"jsonrpc":"2.0"})"},
        {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"",
         R"({"error":{"code":-32700,"message":"Parse error: EOF while parsing an object at line 1 column 39"},"id":null,"jsonrpc":"2.0"})"},
        {"\xff\xfe",
         R"({"error":{"code":-32700,"message":"Parse error: the message is not UTF-8"},"id":null,"jsonrpc":"2.0"})"},
        {R"({"id":2,"method":"ping"})",
         R"({"error":{"code":-32600,"message":"Invalid Request: not a JSON-RPC 2.0 request"},"id":2,"jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"2.0","id":null,"method":"ping"})",
         R"({"error":{"code":-32600,"message":"Invalid Request: not a JSON-RPC 2.0 request"},"id":null,"jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"2.0","id":3,"method":7})",
         R"({"error":{"code":-32600,"message":"Invalid Request: not a JSON-RPC 2.0 request"},"id":3,"jsonrpc":"2.0"})"},
        {R"(42)",
         R"({"error":{"code":-32600,"message":"Invalid Request: not a JSON-RPC 2.0 request"},"id":null,"jsonrpc":"2.0"})"},
        {R"([])",
         R"({"error":{"code":-32600,"message":"Invalid Request: empty batch"},"id":null,"jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"2.0","id":"m","method":"resources/list"})",
         R"({"error":{"code":-32601,"message":"Method not found: resources/list"},"id":"m","jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"computer_nope"}})",
         R"({"error":{"code":-32602,"message":"Unknown tool: computer_nope"},"id":5,"jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"2.0","id":6,"method":"tools/call","params":{"arguments":{}}})",
         R"({"error":{"code":-32602,"message":"tools/call needs params with a tool name"},"id":6,"jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"computer_list_apps","arguments":"x"}})",
         R"({"error":{"code":-32602,"message":"the arguments of a tool call must be an object"},"id":7,"jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"2.0","method":"notifications/whatever","params":{}})", ""},
        {R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":999}})", ""},
        {R"({"jsonrpc":"2.0","id":8,"result":{}})", ""},
        {"   \t", ""},
        {R"([{"jsonrpc":"2.0","id":9,"method":"ping"},{"jsonrpc":"2.0","method":"notifications/x"},{"jsonrpc":"2.0","id":10,"method":"nope"}])",
         R"([{"id":9,"jsonrpc":"2.0","result":{}},{"error":{"code":-32601,"message":"Method not found: nope"},"id":10,"jsonrpc":"2.0"}])"},
        {R"([{"jsonrpc":"2.0","method":"notifications/x"}])", ""},
    };
    Session session;
    session.initialize();
    int ping = 100;
    for (const Case& c : cases) {
        session.process().write_line(c.line);
        // A ping after each case: the case's answer, if any, comes first, then the ping's.
        session.process().send(request(++ping, "ping"));
        if (!c.answer.empty()) {
            EXPECT_EQ(session.next(), parse(c.answer)) << c.line;
        }
        EXPECT_EQ(session.next(),
                  (Json{{"id", ping}, {"jsonrpc", "2.0"}, {"result", Json::object()}}))
            << "after " << c.line;
    }
}

TEST(McpBadInput, ArgumentsOutsideTheirSchemaReachTheHelperWhichDecides) {
    Session session;
    session.initialize();
    Json result = session.call(1, "computer_get_state", {{"app", 7}, {"screenshot", "no"}});
    EXPECT_EQ(result["isError"], true);
    EXPECT_EQ(first_text(result),
              "`app` is required (a bundle_id or name from computer_list_apps)");
    // A wrongly typed flag counts as absent there, so the default (a screenshot) applies.
    result = session.call(2, "computer_get_state", {{"app", "Settings"}, {"screenshot", "no"}});
    EXPECT_FALSE(result.contains("isError"));
    EXPECT_EQ(result["content"].back()["type"], "image");
}

TEST(McpToolCalls, ToolsListAndAStateThroughTheRealHelper) {
    Session session;
    session.initialize();
    std::set<std::string> names;
    const Json listed = session.ask(request(1, "tools/list"));
    for (const Json& tool : listed["result"]["tools"]) {
        names.insert(tool["name"].get<std::string>());
    }
    EXPECT_EQ(names, (std::set<std::string>{
                         "computer_action", "computer_click", "computer_drag", "computer_get_state",
                         "computer_key", "computer_list_apps", "computer_open_app",
                         "computer_permissions", "computer_resolve", "computer_scroll",
                         "computer_set_value", "computer_steps", "computer_type"}));
    Json state =
        session.call(2, "computer_get_state", {{"app", "TextEdit"}, {"screenshot", false}});
    ASSERT_EQ(state["content"].size(), 2u) << state;
    Json summary = parse(first_text(state));
    EXPECT_EQ(summary["app"]["name"], "TextEdit");
    EXPECT_TRUE(std::string(summary["state_id"]).starts_with("s1.")) << summary;
    EXPECT_TRUE(std::string(state["content"][1]["text"]).starts_with("window \"Untitled\" [1]"));
}

// The helper restarts after it was killed, the next call is served, and a state_id from
// before the restart is no longer the new child's.
TEST(McpChildLife, AKilledHelperIsStartedAgainWithANewTag) {
    Session session;
    session.initialize();
    std::string before = parse(first_text(session.call(
        1, "computer_get_state", {{"app", "Settings"}, {"screenshot", false}})))["state_id"];
    auto children = mcp_test::children_of(session.process().pid());
    ASSERT_EQ(children.size(), 1u);
    ::kill(children[0], SIGKILL);
    mcp_test::wait_until_ended(children[0]);  // it crashed between calls, not during one
    Json result =
        session.call(2, "computer_get_state", {{"app", "Settings"}, {"screenshot", false}});
    ASSERT_FALSE(result.contains("isError")) << result;
    std::string after = parse(first_text(result))["state_id"];
    EXPECT_EQ(after.substr(0, 3), "s1.");  // the new child counts from s1 again
    EXPECT_EQ(before.substr(0, 3), "s1.");
    EXPECT_NE(after, before);  // but under another tag
}

TEST(McpChildLife, ACrashInTheMiddleOfACallFailsItAndTheNextCallWorks) {
    Session session(true);
    session.initialize();
    std::string before =
        parse(first_text(session.call(1, "computer_get_state", {{"app", "A"}})))["state_id"];
    Json crashed = session.call(2, "computer_drag", {{"app", "A"}});
    EXPECT_EQ(crashed["isError"], true);
    EXPECT_TRUE(first_text(crashed).starts_with("the helper ended during this call")) << crashed;
    Json next = session.call(3, "computer_click", {{"app", "A"}, {"state_id", before}});
    EXPECT_FALSE(next.contains("isError")) << next;
    EXPECT_EQ(session.children_started(), 2);
    // The old child's identifier reached the new child as it was: it can match no "sN".
    EXPECT_EQ(session.helper_requests().back()["args"]["state_id"], before);
}

TEST(McpChildLife, AHelperThatEndedByItselfIsReplacedAndTheCallAnsweredNormally) {
    Session session(true);
    session.initialize();
    EXPECT_FALSE(session.call(1, "computer_key", {{"app", "A"}}).contains("isError"));
    // The stand-in ended after that answer, as the helper does after its idle timeout.
    Json next = session.call(2, "computer_click", {{"app", "A"}});
    EXPECT_FALSE(next.contains("isError")) << next;
    EXPECT_EQ(session.children_started(), 2);
}

TEST(McpSession, SessionTurnAndOperatorReachTheHelper) {
    Session session(true);
    session.initialize();
    std::string state_id =
        parse(first_text(session.call(1, "computer_get_state", {{"app", "A"}})))["state_id"];
    session.call(2, "computer_click", {{"app", "A"}, {"element", "3"}, {"state_id", state_id}},
                 {{"nivra/turn", "turn-1"}});
    session.call(3, "computer_list_apps");
    session.call(4, "computer_steps", {{"app", "A"}, {"steps", Json::array()}},
                 {{"nivra/turn", "turn-2"}, {"other", 1}});
    auto requests = session.helper_requests();
    ASSERT_EQ(requests.size(), 4u);
    const std::string helper_session = requests[0]["session"];
    EXPECT_TRUE(helper_session.starts_with("mcp-"));
    for (const Json& sent : requests) {
        EXPECT_EQ(sent["session"], helper_session);
        EXPECT_EQ(sent["operator"], "e2e-host");  // the client's name from initialize
    }
    EXPECT_FALSE(requests[0].contains("turn"));
    EXPECT_EQ(requests[1]["turn"], "turn-1");
    EXPECT_EQ(requests[2]["turn"], "turn-1");  // a turn holds until the next is marked
    EXPECT_EQ(requests[3]["turn"], "turn-2");
    // Arguments unchanged, but for the state_id that this child handed out.
    EXPECT_EQ(requests[1]["args"], parse(R"({"app":"A","element":"3","state_id":"s1"})"));
    EXPECT_EQ(requests[1]["tool"], "computer_click");
    EXPECT_EQ(requests[2]["op"], "list_apps");
}

TEST(McpSession, TheOperatorOptionWinsOverTheClientsName) {
    Session session(true, {"--operator", "Claude"});
    session.initialize();
    session.call(1, "computer_list_apps");
    ASSERT_EQ(session.helper_requests().size(), 1u);
    EXPECT_EQ(session.helper_requests()[0]["operator"], "Claude");
}

// A host that runs several conversations over one connection names each one's helper session
// in `_meta`, beside its turn; a turn belongs to its session, and the arguments name neither.
TEST(McpSession, AHostNamesTheSessionOfEachCallInMeta) {
    for (const bool stateless : {false, true}) {
        SCOPED_TRACE(stateless ? "stateless" : "legacy");
        Session session(true);
        Json meta = Json::object();
        if (stateless) {
            meta = stateless_meta();
            meta["io.modelcontextprotocol/clientInfo"] = {{"name", "per-request"},
                                                          {"version", "2"}};
        } else {
            session.initialize();
        }
        auto call = [&](int id, Json arguments, Json marks) {
            Json params = call_params("computer_click", std::move(arguments));
            Json all = meta;
            for (auto& [key, value] : marks.items()) all[key] = value;
            params["_meta"] = std::move(all);
            Json answer = session.ask(request(id, "tools/call", std::move(params)));
            EXPECT_FALSE(answer["result"].contains("isError")) << answer;
        };
        call(1, {{"app", "A"}}, {{"nivra/session", "chat-1"}, {"nivra/turn", "t1"}});
        call(2, {{"app", "A"}}, {{"nivra/session", "chat-2"}});
        call(3, {{"app", "A"}}, {{"nivra/session", "chat-1"}});
        call(4, {{"app", "A"}, {"session", "chat-1"}, {"turn", "t9"}}, Json::object());
        call(5, {{"app", "A"}}, {{"nivra/session", "chat-2"}, {"nivra/turn", "u1"}});
        auto requests = session.helper_requests();
        ASSERT_EQ(requests.size(), 5u);
        EXPECT_EQ(requests[0]["session"], "chat-1");
        EXPECT_EQ(requests[0]["turn"], "t1");
        EXPECT_EQ(requests[1]["session"], "chat-2");
        EXPECT_FALSE(requests[1].contains("turn")) << "another session's turn";
        EXPECT_EQ(requests[2]["turn"], "t1");  // the session's turn holds
        const std::string own = requests[3]["session"];
        EXPECT_TRUE(own.starts_with("mcp-")) << own;  // arguments name no session
        EXPECT_FALSE(requests[3].contains("turn"));
        EXPECT_EQ(requests[3]["args"]["session"], "chat-1");  // passed on, and ignored there
        EXPECT_EQ(requests[4]["turn"], "u1");
        EXPECT_EQ(requests[0]["operator"], stateless ? "per-request" : "e2e-host");
    }
}

// Each helper session has its own states: a state_id of one session is stale in another.
TEST(McpSession, ASessionNamedInMetaHasItsOwnStates) {
    Session session;
    session.initialize();
    auto call = [&](int id, const std::string& tool, Json arguments, const std::string& name) {
        Json params = call_params(tool, std::move(arguments));
        params["_meta"] = {{"nivra/session", name}};
        return session.ask(request(id, "tools/call", std::move(params)))["result"];
    };
    const Json state = parse(first_text(
        call(1, "computer_get_state", {{"app", "Settings"}, {"screenshot", false}}, "chat-1")));
    const std::string state_id = state["state_id"];
    const Json click{
        {"app", "Settings"}, {"element", 3}, {"state_id", state_id}, {"screenshot", false}};
    Json elsewhere = parse(first_text(call(2, "computer_click", click, "chat-2")));
    EXPECT_EQ(elsewhere["error"], "stale_state") << elsewhere;
    Json own = parse(first_text(call(3, "computer_click", click, "chat-1")));
    EXPECT_FALSE(own.contains("error")) << own;
}

// A ping is answered while a call runs; a queued call that is cancelled never reaches the
// helper; a running one that is cancelled has its late result dropped.
TEST(McpCancellation, CancelledCallsAreNotAnswered) {
    Session session(true);
    session.initialize();
    McpProcess& mcp = session.process();
    mcp.send(request(10, "tools/call", call_params("computer_scroll", {{"app", "A"}})));  // 1 s
    mcp.send(request(11, "tools/call", call_params("computer_click", {{"app", "queued"}})));
    mcp.send({{"jsonrpc", "2.0"},
              {"method", "notifications/cancelled"},
              {"params", {{"requestId", 11}, {"reason", "changed my mind"}}}});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(session.ask(request(12, "ping")), parse(R"({"id":12,"jsonrpc":"2.0","result":{}})"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms) << "ping waited for the call";
    ASSERT_TRUE(session.helper_received(1));  // the scroll is running in the child
    mcp.send({{"jsonrpc", "2.0"},
              {"method", "notifications/cancelled"},
              {"params", {{"requestId", 10}}}});
    mcp.send(request(13, "tools/call", call_params("computer_click", {{"app", "after"}})));
    EXPECT_EQ(session.next()["id"], 13);  // neither 10 nor 11 is answered first
    auto requests = session.helper_requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["tool"], "computer_scroll");
    EXPECT_EQ(requests[1]["args"]["app"], "after");
    EXPECT_FALSE(mcp.read(300ms).has_value());
}

// The sample lines of the README's MCP section, which a user pastes or pipes into nivra-mcp.
std::vector<std::string> readme_mcp_sample() {
    std::ifstream readme(std::string(NIVRA_SOURCE_DIR) + "/README.md");
    std::vector<std::string> sample;
    bool in_section = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.starts_with("## ")) {
            in_section = line == "## Using the helper from an MCP host";
        } else if (in_section && line.starts_with("    {\"jsonrpc\"")) {
            sample.push_back(line.substr(4));
        }
    }
    return sample;
}

// While it lives, this thread and the processes it starts run on one processor only. There
// the server's thread for calls seldom runs before the end of the input is read, as on a busy
// machine.
class OnOneProcessor {
  public:
    OnOneProcessor() {
        ::sched_getaffinity(0, sizeof saved_, &saved_);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        ::sched_setaffinity(0, sizeof one, &one);
    }
    ~OnOneProcessor() { ::sched_setaffinity(0, sizeof saved_, &saved_); }
    OnOneProcessor(const OnOneProcessor&) = delete;
    OnOneProcessor& operator=(const OnOneProcessor&) = delete;

  private:
    cpu_set_t saved_;
};

std::string lines_of(const std::vector<Json>& messages) {
    std::string lines;
    for (const Json& message : messages) lines += common::to_json(message) + "\n";
    return lines;
}

// In MCP the end of the client's input is the end of the session, but the client still reads
// the answers to what it sent: piped requests are all answered.
TEST(McpClientGone, TheReadmeSamplePipedIsAnsweredInFull) {
    const std::vector<std::string> sample = readme_mcp_sample();
    ASSERT_EQ(sample.size(), 2u) << "the README's MCP section has changed";
    std::string piped;
    for (const std::string& line : sample) piped += line + "\n";
    // The call reaches the server just before the end of its input, and a few runs make sure
    // that it is not answered by chance.
    OnOneProcessor one_processor;
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        Session session;
        McpProcess& mcp = session.process();
        mcp.write_raw(piped);
        mcp.close_input();
        Json initialized = session.next();
        EXPECT_EQ(initialized["id"], 1);
        EXPECT_EQ(initialized["result"]["serverInfo"]["name"], "nivra-mcp") << initialized;
        Json state = session.next();
        EXPECT_EQ(state["id"], 2);
        ASSERT_TRUE(state["result"].is_object()) << state;
        EXPECT_FALSE(state["result"].contains("isError")) << state;
        EXPECT_EQ(parse(first_text(state["result"]))["app"]["name"], "Settings");
        EXPECT_EQ(mcp.wait_for_exit(10s), 0);
    }
}

TEST(McpClientGone, EndOfInputAnswersEveryCallReadBeforeItInOrder) {
    Session session(true);
    session.initialize();
    McpProcess& mcp = session.process();
    const Json batch =
        Json::array({request(3, "tools/call", call_params("computer_list_apps")),
                     request(4, "tools/call", call_params("computer_get_state", {{"app", "B"}}))});
    mcp.write_raw(lines_of({
        request(1, "tools/call", call_params("computer_scroll", {{"app", "A"}})),  // 1 s
        request(2, "tools/call", call_params("computer_click", {{"app", "A"}})),
        batch,
        {{"jsonrpc", "2.0"}, {"method", "notifications/whatever"}},
        request(5, "tools/call", call_params("computer_click", {{"app", "C"}})),
    }));
    ASSERT_TRUE(session.helper_received(1));  // the scroll is running, the others queued
    mcp.close_input();
    EXPECT_EQ(session.next()["id"], 1);
    EXPECT_EQ(session.next()["id"], 2);
    Json answered = session.next();
    ASSERT_TRUE(answered.is_array()) << answered;
    ASSERT_EQ(answered.size(), 2u) << answered;
    EXPECT_EQ(answered[0]["id"], 3);
    EXPECT_EQ(answered[1]["id"], 4);
    Json last = session.next();
    EXPECT_EQ(last["id"], 5);
    EXPECT_EQ(parse(first_text(last["result"]))["done"], "fake") << last;
    EXPECT_FALSE(mcp.read(300ms).has_value());
    EXPECT_EQ(mcp.wait_for_exit(5s), 0);
    auto requests = session.helper_requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0]["tool"], "computer_scroll");
    EXPECT_EQ(requests[1]["tool"], "computer_click");
    EXPECT_EQ(requests[2]["op"], "list_apps");
    EXPECT_EQ(requests[3]["args"]["app"], "B");
    EXPECT_EQ(requests[4]["args"]["app"], "C");
}

// A call still running when the longest a call may take has passed since it was sent (here
// shortened to 1.5 s) is answered as one whose outcome is unknown, the calls behind it as not
// sent, and the server ends without waiting for the helper any longer.
TEST(McpClientGone, ACallThatOutlastsTheLongestCallIsAnsweredAsUnknown) {
    constexpr auto kLongestCall = 1500ms;
    Session session(true, {}, {{"NIVRA_MCP_TEST_LONGEST_CALL_MS", "1500"}});
    session.initialize();
    McpProcess& mcp = session.process();
    mcp.send(request(1, "tools/call", call_params("computer_get_state", {{"app", "A"}})));
    session.next();  // the child is running
    const pid_t helper = mcp_test::children_of(mcp.pid()).at(0);
    mcp.write_raw(lines_of({
        Json::array({request(2, "tools/call", call_params("computer_scroll", {{"app", "A"}})),
                     request(3, "tools/call", call_params("computer_click", {{"app", "A"}}))}),
        request(4, "tools/call", call_params("computer_click", {{"app", "B"}})),
    }));
    ASSERT_TRUE(session.helper_received(2));  // the scroll is running in the child
    // Stopped, the stand-in takes as long over the scroll as we like.
    std::optional<Stopped> stopped(helper);
    const auto start = std::chrono::steady_clock::now();
    mcp.close_input();
    EXPECT_FALSE(mcp.read(kLongestCall / 2).has_value()) << "answered before its time was up";
    Json batch = session.next(5s);
    ASSERT_TRUE(batch.is_array()) << batch;
    ASSERT_EQ(batch.size(), 2u) << batch;
    EXPECT_EQ(batch[0]["id"], 2);
    EXPECT_EQ(batch[0]["result"]["isError"], true);
    EXPECT_NE(first_text(batch[0]["result"]).find("whether it took effect is unknown"),
              std::string::npos)
        << batch[0];
    EXPECT_EQ(batch[1]["id"], 3);
    EXPECT_EQ(batch[1]["result"]["isError"], true);
    EXPECT_TRUE(first_text(batch[1]["result"]).starts_with("the call was not sent")) << batch[1];
    Json after = session.next();
    EXPECT_EQ(after["id"], 4);
    EXPECT_TRUE(first_text(after["result"]).starts_with("the call was not sent")) << after;
    EXPECT_EQ(mcp.wait_for_exit(5s), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kLongestCall + 1500ms);
    stopped.reset();  // it finishes the scroll, finds its input closed and ends
    mcp_test::wait_until_ended(helper);
    EXPECT_EQ(session.helper_requests().size(), 2u);  // the clicks never reached it
}

TEST(McpClientGone, AClosedOutputEndsTheServer) {
    Session session(true);
    session.initialize();
    McpProcess& mcp = session.process();
    mcp.close_output();
    mcp.send(request(1, "ping"));  // its answer cannot be written
    EXPECT_EQ(mcp.wait_for_exit(5s), 0);
}

// No one reads the answers any more, so the calls not yet sent are never run.
TEST(McpClientGone, AClosedOutputDropsTheCallsNotYetSent) {
    Session session(true);
    session.initialize();
    McpProcess& mcp = session.process();
    mcp.send(request(1, "tools/call", call_params("computer_scroll", {{"app", "A"}})));
    mcp.send(request(2, "tools/call", call_params("computer_click", {{"app", "A"}})));
    ASSERT_TRUE(session.helper_received(1));
    const pid_t helper = mcp_test::children_of(mcp.pid()).at(0);
    std::optional<Stopped> stopped(helper);  // the click stays queued behind the scroll
    mcp.close_output();
    mcp.send(request(3, "ping"));  // its answer cannot be written
    EXPECT_EQ(mcp.wait_for_exit(5s), 0);
    stopped.reset();
    mcp_test::wait_until_ended(helper);
    ASSERT_EQ(session.helper_requests().size(), 1u);
    EXPECT_EQ(session.helper_requests()[0]["tool"], "computer_scroll");
}

}  // namespace
