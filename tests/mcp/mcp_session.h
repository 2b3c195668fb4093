// One nivra-mcp as a host runs it, for the end-to-end tests: raw JSON-RPC lines on its
// standard input and output, with a private home, on the real helper (the embedded default
// desktop) or on the stand-in helper (tests/mcp/fake-helper), whose log shows what the helper
// received. One test thread.
#pragma once

#include <signal.h>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/json.h"
#include "mcp/mcp_process.h"
#include "support/stopped_process.h"
#include "support/temp_dir.h"

namespace mcp_test {

using common::Json;
using namespace std::chrono_literals;

inline const std::string kMcp = std::string(NIVRA_BIN_DIR) + "/nivra-mcp";
inline const std::string kFakeHelper = std::string(NIVRA_SOURCE_DIR) + "/tests/mcp/fake-helper";

inline Json parse(std::string_view text) {
    auto parsed = common::parse_json(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed ? *parsed : Json();
}

inline Json request(Json id, const std::string& method, Json params = nullptr) {
    Json message{{"jsonrpc", "2.0"}, {"id", std::move(id)}, {"method", method}};
    if (!params.is_null()) message["params"] = std::move(params);
    return message;
}

inline Json initialize_params(const std::string& version = "2025-11-25",
                              const std::string& client = "e2e-host") {
    return {{"protocolVersion", version},
            {"capabilities", Json::object()},
            {"clientInfo", {{"name", client}, {"version", "1.0"}}}};
}

// The two members of `_meta` that every request of the stateless revision carries.
inline Json stateless_meta(const std::string& version = "2026-07-28") {
    return {{"io.modelcontextprotocol/protocolVersion", version},
            {"io.modelcontextprotocol/clientCapabilities", Json::object()}};
}

// `params` with `meta` as its "_meta".
inline Json with_meta(Json params, Json meta) {
    if (params.is_null()) params = Json::object();
    params["_meta"] = std::move(meta);
    return params;
}

inline Json call_params(const std::string& tool, Json arguments = Json::object()) {
    return {{"name", tool}, {"arguments", std::move(arguments)}};
}

// One nivra-mcp with a private home, on the real helper or the stand-in; `settings` are
// added to its environment.
class Session {
  public:
    explicit Session(bool fake_helper = false, std::vector<std::string> options = {},
                     std::map<std::string, std::string> settings = {})
        : process_(argv(fake_helper, std::move(options)), environment(std::move(settings))) {}

    McpProcess& process() { return process_; }
    std::string log_path() const { return (scratch_.path() / "helper.log").string(); }

    // The next message, which must arrive within `timeout`.
    Json next(std::chrono::milliseconds timeout = 30s) {
        auto message = process_.read(timeout);
        EXPECT_TRUE(message.has_value()) << "no message within " << timeout.count() << " ms";
        return message.value_or(Json());
    }
    // Sends a request and takes the next message, its answer.
    Json ask(const Json& message) {
        process_.send(message);
        return next();
    }
    Json initialize(const std::string& version = "2025-11-25") {
        Json answer = ask(request(0, "initialize", initialize_params(version)));
        process_.send({{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}});
        return answer;
    }
    // A tool call's result.
    Json call(int id, const std::string& tool, Json arguments = Json::object(),
              Json meta = nullptr) {
        Json params = call_params(tool, std::move(arguments));
        if (!meta.is_null()) params["_meta"] = std::move(meta);
        Json answer = ask(request(id, "tools/call", std::move(params)));
        EXPECT_EQ(answer["id"], id) << answer;
        return answer["result"];
    }

    // The requests the stand-in helper received, and how many children were started.
    std::vector<Json> helper_requests() const {
        std::vector<Json> requests;
        std::ifstream log(log_path());
        for (std::string line; std::getline(log, line);) {
            if (!line.starts_with("pid ")) requests.push_back(parse(line));
        }
        return requests;
    }
    // Whether the stand-in has received `count` requests within `timeout`: the server hands a
    // call to its child in its own time, so a test that needs the call running waits for it.
    bool helper_received(std::size_t count, std::chrono::milliseconds timeout = 10s) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (helper_requests().size() < count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }
    int children_started() const {
        std::ifstream log(log_path());
        int started = 0;
        for (std::string line; std::getline(log, line);) started += line.starts_with("pid ");
        return started;
    }

  private:
    std::vector<std::string> argv(bool fake_helper, std::vector<std::string> options) {
        std::vector<std::string> args{kMcp};
        if (fake_helper) options.insert(options.end(), {"--helper", kFakeHelper});
        args.insert(args.end(), options.begin(), options.end());
        return args;
    }
    std::map<std::string, std::string> environment(
        std::map<std::string, std::string> settings) const {
        settings.merge(
            std::map<std::string, std::string>{{"KOV_HOME", (scratch_.path() / "home").string()},
                                               {"TMPDIR", scratch_.path().string()},
                                               {"KOV_SIM_SOCKET", ""},
                                               {"FAKE_HELPER_LOG", log_path()},
                                               {"FAKE_HELPER_SLOW", "1"}});
        return settings;
    }

    test_support::TempDir scratch_{"nivra-mcp-e2e"};
    McpProcess process_;
};

using test_support::Stopped;

inline std::string first_text(const Json& result) {
    return result["content"][0]["text"];
}
}  // namespace mcp_test
