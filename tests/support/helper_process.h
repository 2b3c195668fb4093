// The helper (nivra-screen-helper __computer) as its daemon runs it, for end-to-end tests:
// one request object a line in, one response object a line out.
#pragma once

#include <string>
#include <vector>

#include "common/json.h"
#include "support/program.h"

namespace test_support {

// One helper process for the length of a test.
class HelperProcess {
  public:
    explicit HelperProcess(const Environment& env);

    // One request; its response (null when none came).
    common::Json request(const common::Json& line);
    // A `computer_get_state` call; the response's "result", or its "error" text as a string.
    common::Json get_state(common::Json args, const std::string& session = "e2e");

    Program& program() { return program_; }

  private:
    Program program_;
    int next_id_ = 0;
};

// The "result" of a response that must succeed, the "error" text of one that must fail (a
// response of the other kind fails the calling test).
common::Json result_of(const common::Json& response);
std::string error_of(const common::Json& response);

// A helper process of its own answering `requests` in order, then the end of its input: its
// responses, one for each request, after an exit status of 0.
std::vector<common::Json> run_helper(const Environment& env,
                                     const std::vector<common::Json>& requests);

}  // namespace test_support
