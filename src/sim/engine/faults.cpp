#include "sim/engine/faults.h"

namespace sim {

namespace {

using common::Json;

constexpr std::string_view kMembers[] = {
    "error",          "calls",         "times",        "vanish_on_perform",
    "ignores_writes", "refuses_focus", "inert_actions"};

common::Status read_flag(const Json& source, const char* name, bool& out) {
    if (!source.contains(name)) return {};
    if (!source[name].is_boolean()) return common::fail(std::string(name) + ": expected a boolean");
    out = source[name].get<bool>();
    return {};
}

}  // namespace

common::Result<ElementFaults> read_faults(const Json& source) {
    if (!source.is_object()) return common::fail("expected an object");
    for (const auto& [name, value] : source.items()) {
        bool known = false;
        for (std::string_view m : kMembers) known = known || name == m;
        if (!known) return common::fail(name + ": unknown fault");
    }
    ElementFaults f;
    if (source.contains("error")) {
        const Json& code = source["error"];
        if (!code.is_number_integer() || code.get<std::int64_t>() > -25200 ||
            code.get<std::int64_t>() < -25299)
            return common::fail("error: expected an accessibility error code, -25299 … -25200");
        f.error = static_cast<std::int32_t>(code.get<std::int64_t>());
    }
    if (source.contains("calls")) {
        const Json& calls = source["calls"];
        if (!calls.is_array()) return common::fail("calls: expected an array of call names");
        for (const Json& c : calls) {
            if (!c.is_string()) return common::fail("calls: expected an array of call names");
            f.calls.insert(c.get<std::string>());
        }
    }
    if (source.contains("times")) {
        const Json& times = source["times"];
        if (!times.is_number_integer() || times.get<std::int64_t>() < 1)
            return common::fail("times: expected an integer ≥ 1");
        f.times = times.get<std::int64_t>();
    }
    TRY(read_flag(source, "vanish_on_perform", f.vanish_on_perform));
    TRY(read_flag(source, "ignores_writes", f.ignores_writes));
    TRY(read_flag(source, "refuses_focus", f.refuses_focus));
    TRY(read_flag(source, "inert_actions", f.inert_actions));
    return f;
}

std::optional<AxError> injected_error(Engine& engine, Element& e, std::string_view call) {
    ElementFaults& f = e.faults;
    if (f.error == 0 || f.times == 0) return std::nullopt;
    if (!f.calls.empty() && !f.calls.contains(call)) return std::nullopt;
    if (f.times > 0) --f.times;
    engine.log(
        {{"kind", "fault"}, {"pid", e.pid}, {"element", e.id}, {"call", call}, {"code", f.error}});
    return AxError{f.error};
}

}  // namespace sim
