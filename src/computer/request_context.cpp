#include "computer/request_context.h"

namespace computer {

namespace {

const common::Json* member(const common::Json& object, std::string_view name) {
    if (!object.is_object()) return nullptr;
    const auto& members = object.get_ref<const common::Json::object_t&>();
    auto found = members.find(std::string(name));
    return found == members.end() ? nullptr : &found->second;
}

}  // namespace

std::optional<std::string> arg_string(const common::Json& object, std::string_view name) {
    const common::Json* value = member(object, name);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<bool> arg_bool(const common::Json& object, std::string_view name) {
    const common::Json* value = member(object, name);
    if (value == nullptr || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

std::optional<std::uint64_t> arg_count(const common::Json& object, std::string_view name) {
    const common::Json* value = member(object, name);
    if (value == nullptr) return std::nullopt;
    if (value->is_number_unsigned()) return value->get<std::uint64_t>();
    // The reader keeps non-negative integers unsigned; a signed integer here is negative.
    return std::nullopt;
}

RequestContext RequestContext::from_request(const Request& request) {
    RequestContext context;
    context.op = request.string_member("op").value_or("");
    context.args = request.member("args").value_or(common::Json::object());
    context.session = request.string_member("session").value_or("");
    context.turn = request.string_member("turn");
    context.operator_name = request.string_member("operator").value_or("kov");
    context.tool = request.string_member("tool").value_or("");
    return context;
}

}  // namespace computer
