// An agent's task on one real application through the helper's wire alone, as the tests of
// each toolkit run it: the application opened by its desktop entry (computer_open_app) and
// ended with the task, tool calls in one session, fresh states, and the elements of a state's
// tree found by how their line starts.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "common/json.h"
#include "support/helper_process.h"

namespace linux_test {

// The numbers of the lines of `tree` that start (after their indent) with `start` and hold
// none of `without`, in the tree's order.
std::vector<int> elements(const std::string& tree, const std::string& start,
                          const std::vector<std::string>& without = {});
// The first of them; 0 when there is none.
int element(const std::string& tree, const std::string& start,
            const std::vector<std::string>& without = {});

// The line of element `number` in `tree`, without its indent; empty when there is none.
std::string line_of(const std::string& tree, int number);

class AgentTask {
  public:
    explicit AgentTask(std::string bundle_id);
    // Ends the application if the task started it (one that ran before is left running).
    ~AgentTask();
    AgentTask(const AgentTask&) = delete;
    AgentTask& operator=(const AgentTask&) = delete;

    // computer_open_app of the task's application (started, or brought forward when it
    // runs); its response.
    common::Json open();
    // A tool call on the application; its response.
    common::Json tool(const std::string& name, common::Json args);
    // The tree of a fresh state; empty when the state failed.
    std::string tree();
    // The tree of the first fresh state that holds `text`, asked for again for up to
    // `seconds` (the application may take a moment); the last tree read when none does.
    std::string tree_with(const std::string& text, double seconds = 10);

  private:
    std::string bundle_id_;
    test_support::HelperProcess helper_{{}};
    std::string session_;
    pid_t started_ = 0;  // the application's process, when the task started it
};

}  // namespace linux_test
