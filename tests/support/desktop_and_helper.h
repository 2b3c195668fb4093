// An end-to-end pair: a desktop process serving a scene, and the real helper against it,
// both with the scratch folders of one test. The long-lived helper starts at the first
// request made to it; `helper` runs a helper process of its own for each batch.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "support/desktop_process.h"
#include "support/helper_process.h"

namespace test_support {

class DesktopAndHelper : public DesktopProcess {
  public:
    // `scene` is a test scene's file name or an absolute path; `helper_env` is added to the
    // helper's environment.
    explicit DesktopAndHelper(const std::string& scene, Environment helper_env = {});

    // One request to the long-lived helper; its response (null when none came).
    common::Json request(const common::Json& line) { return helper_process().request(line); }
    // A `computer_get_state` call to it; the response's "result", or its "error" text.
    common::Json get_state(common::Json args, const std::string& session = "e2e") {
        return helper_process().get_state(std::move(args), session);
    }

    // A helper process of its own answering `requests` in order; its responses.
    std::vector<common::Json> helper(const std::vector<common::Json>& requests) const;
    // One operation to a helper process of its own; the response.
    common::Json ask(const std::string& op, common::Json args = common::Json::object()) const;

  private:
    HelperProcess& helper_process();
    Environment helper_environment() const;

    Environment helper_env_;
    std::optional<HelperProcess> helper_;
};

}  // namespace test_support
