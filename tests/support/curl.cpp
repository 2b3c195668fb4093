#include "support/curl.h"

#include <gtest/gtest.h>

#include <cctype>

#include "common/child_process.h"

namespace test_support {

CurlAnswer curl(const std::string& url, const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"-s", "-i", "--max-time", "30"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.push_back(url);
    auto run = common::run_child("/usr/bin/curl", all);
    EXPECT_TRUE(run && run->succeeded())
        << url << ": " << (run ? run->standard_error : run.error().render());
    CurlAnswer answer;
    if (!run) return answer;
    const std::string& out = run->standard_output;
    std::size_t split = out.find("\r\n\r\n");
    answer.head = out.substr(0, split);
    for (char& c : answer.head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    answer.body = split == std::string::npos ? "" : out.substr(split + 4);
    if (answer.head.size() >= 12) answer.status = std::stoi(answer.head.substr(9, 3));
    return answer;
}

}  // namespace test_support
