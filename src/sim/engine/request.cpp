#include "sim/engine/request.h"

namespace sim {

std::optional<std::string> req_string(const Json& r, const char* key) {
    auto it = r.find(key);
    if (it == r.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<double> req_number(const Json& r, const char* key) {
    auto it = r.find(key);
    if (it == r.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

std::optional<std::int64_t> req_integer(const Json& r, const char* key) {
    auto it = r.find(key);
    if (it == r.end() || !it->is_number_integer()) return std::nullopt;
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > INT64_MAX) return std::nullopt;
    return it->get<std::int64_t>();
}

std::optional<bool> req_bool(const Json& r, const char* key) {
    auto it = r.find(key);
    if (it == r.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

std::optional<pid_t> req_pid(const Json& r, const char* key) {
    std::optional<std::int64_t> pid = req_integer(r, key);
    if (!pid || *pid < 0 || *pid > INT32_MAX) return std::nullopt;
    return static_cast<pid_t>(*pid);
}

std::optional<std::pair<pid_t, ElementId>> req_element(const Json& r, const char* key) {
    auto it = r.find(key);
    if (it == r.end() || !it->is_array() || it->size() != 2) return std::nullopt;
    const Json& pid = (*it)[0];
    const Json& id = (*it)[1];
    if (!pid.is_number_integer() || !id.is_number_unsigned()) {
        if (!(pid.is_number_integer() && id.is_number_integer() && id.get<std::int64_t>() >= 0))
            return std::nullopt;
    }
    std::int64_t p = pid.get<std::int64_t>();
    if (p < 0 || p > INT32_MAX) return std::nullopt;
    return std::pair<pid_t, ElementId>(static_cast<pid_t>(p), id.get<ElementId>());
}

}  // namespace sim
