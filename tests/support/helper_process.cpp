#include "support/helper_process.h"

#include <gtest/gtest.h>

#include <string_view>

#include "support/run_program.h"

namespace test_support {

using common::Json;

HelperProcess::HelperProcess(const Environment& env)
    : program_({bin("nivra-screen-helper"), "__computer"}, env) {}

Json HelperProcess::request(const Json& line) {
    program_.write_line(common::to_json(line));
    auto answer = program_.read_line();
    if (!answer) return nullptr;
    auto parsed = common::parse_json(*answer);
    return parsed ? *parsed : Json(nullptr);
}

Json HelperProcess::get_state(Json args, const std::string& session) {
    const Json response = request({{"id", ++next_id_},
                                   {"op", "tool"},
                                   {"tool", "computer_get_state"},
                                   {"session", session},
                                   {"args", std::move(args)}});
    if (response.is_object() && response.value("ok", false)) return response["result"];
    if (response.is_object() && response.contains("error")) return response["error"];
    return nullptr;
}

Json result_of(const Json& response) {
    EXPECT_TRUE(response.value("ok", false)) << common::to_json(response);
    return response.value("result", Json());
}

std::string error_of(const Json& response) {
    EXPECT_FALSE(response.value("ok", true)) << common::to_json(response);
    return response.value("error", "");
}

std::vector<Json> run_helper(const Environment& env, const std::vector<Json>& requests) {
    RunOptions options;
    options.env = env;
    for (const Json& request : requests) options.input += common::to_json(request) + "\n";
    auto ran = run_program({bin("nivra-screen-helper"), "__computer"}, options);
    EXPECT_EQ(ran.exit_code, 0) << ran.err;
    std::vector<Json> responses;
    std::string_view out = ran.out;
    while (!out.empty()) {
        std::size_t end = out.find('\n');
        auto parsed = common::parse_json(out.substr(0, end));
        EXPECT_TRUE(parsed.has_value()) << out.substr(0, end);
        responses.push_back(parsed ? *parsed : Json());
        out = end == std::string_view::npos ? std::string_view() : out.substr(end + 1);
    }
    EXPECT_EQ(responses.size(), requests.size());
    return responses;
}

}  // namespace test_support
