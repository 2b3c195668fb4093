#include "support/desktop_and_helper.h"

namespace test_support {

using common::Json;

DesktopAndHelper::DesktopAndHelper(const std::string& scene, Environment helper_env)
    : DesktopProcess(scene), helper_env_(std::move(helper_env)) {}

Environment DesktopAndHelper::helper_environment() const {
    Environment env = environment();
    for (const auto& [key, value] : helper_env_) env[key] = value;
    return env;
}

HelperProcess& DesktopAndHelper::helper_process() {
    if (!helper_) helper_.emplace(helper_environment());
    return *helper_;
}

std::vector<Json> DesktopAndHelper::helper(const std::vector<Json>& requests) const {
    return run_helper(helper_environment(), requests);
}

Json DesktopAndHelper::ask(const std::string& op, Json args) const {
    auto responses = helper({Json{{"id", 1}, {"op", op}, {"args", std::move(args)}}});
    return responses.empty() ? Json() : responses.front();
}

}  // namespace test_support
