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

RequestContext RequestContext::from_request(const common::Json& request) {
    RequestContext context;
    context.op = arg_string(request, "op").value_or("");
    const common::Json* args = member(request, "args");
    context.args = args ? *args : common::Json::object();
    context.session = arg_string(request, "session").value_or("");
    context.turn = arg_string(request, "turn");
    context.operator_name = arg_string(request, "operator").value_or("kov");
    context.tool = arg_string(request, "tool").value_or("");
    return context;
}

}  // namespace computer
