#include "linux/support/agent_task.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace linux_test {

using common::Json;

std::vector<int> elements(const std::string& tree, const std::string& start,
                          const std::vector<std::string>& without) {
    std::vector<int> found;
    std::size_t at = 0;
    while (at < tree.size()) {
        std::size_t end = tree.find('\n', at);
        if (end == std::string::npos) end = tree.size();
        const std::string line = tree.substr(at, end - at);
        at = end + 1;
        const std::size_t text = line.find_first_not_of(' ');
        if (text == std::string::npos || line.compare(text, start.size(), start) != 0) continue;
        bool excluded = false;
        for (const std::string& word : without)
            excluded = excluded || line.find(word) != std::string::npos;
        if (!excluded) found.push_back(std::stoi(line.substr(line.rfind('[') + 1)));
    }
    return found;
}

int element(const std::string& tree, const std::string& start,
            const std::vector<std::string>& without) {
    std::vector<int> found = elements(tree, start, without);
    return found.empty() ? 0 : found.front();
}

std::string line_of(const std::string& tree, int number) {
    const std::string mark = " [" + std::to_string(number) + "]\n";
    const std::size_t end = (tree + "\n").find(mark);
    if (end == std::string::npos) return {};
    const std::size_t start = tree.rfind('\n', end);
    const std::size_t text =
        tree.find_first_not_of(' ', start == std::string::npos ? 0 : start + 1);
    return tree.substr(text, end + mark.size() - 1 - text);
}

AgentTask::AgentTask(std::string bundle_id)
    : bundle_id_(std::move(bundle_id)), session_("task-" + std::to_string(::getpid())) {}

AgentTask::~AgentTask() {
    if (started_ > 0) ::kill(started_, SIGTERM);
}

Json AgentTask::open() {
    bool running = false;
    Json listed = helper_.request({{"op", "list_apps"}});
    for (const Json& app : listed["result"]["apps"])
        running = running || app["bundle_id"] == bundle_id_;
    Json opened = helper_.request({{"op", "tool"},
                                   {"tool", "computer_open_app"},
                                   {"session", session_},
                                   {"args", {{"bundle_id", bundle_id_}}}});
    if (!running && opened.is_object() && opened.value("ok", false))
        started_ = opened["result"]["app"].value("pid", 0);
    return opened;
}

Json AgentTask::tool(const std::string& name, Json args) {
    args["app"] = bundle_id_;
    return helper_.request(
        {{"op", "tool"}, {"tool", name}, {"session", session_}, {"args", std::move(args)}});
}

std::string AgentTask::tree() {
    Json state = helper_.get_state({{"app", bundle_id_}, {"screenshot", false}}, session_);
    return state.is_object() ? state["tree"].get<std::string>() : std::string();
}

std::string AgentTask::tree_with(const std::string& text, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        std::string read = tree();
        if (read.find(text) != std::string::npos || std::chrono::steady_clock::now() > deadline)
            return read;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

}  // namespace linux_test
