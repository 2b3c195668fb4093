/*
 * Looks up one member of a JSON object and converts it only if its stored type fits, so callers
 * can add their default with `value_or`. The typed readers all go through `tool_member`, which
 * answers null both for a missing member and for arguments that are not an object.
 */
#include "computer/mac/tool_args.h"

#include <limits>

#include "common/json.h"

namespace computer::mac {

const common::Json* tool_member(const common::Json& args, std::string_view name) {
    if (!args.is_object()) return nullptr;
    auto found = args.find(name);
    // The pointer refers into `args`, so it is good only while that object lives unchanged.
    return found == args.end() ? nullptr : &*found;
}

std::optional<bool> tool_bool(const common::Json& args, std::string_view name) {
    const common::Json* value = tool_member(args, name);
    if (value == nullptr || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

std::optional<std::string> tool_string(const common::Json& args, std::string_view name) {
    const common::Json* value = tool_member(args, name);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<std::uint64_t> tool_count(const common::Json& args, std::string_view name) {
    const common::Json* value = tool_member(args, name);
    if (value == nullptr) return std::nullopt;
    if (value->is_number_unsigned()) return value->get<std::uint64_t>();
    // A non-negative number may also be stored as signed, for instance in a Json built from an
    // `int`: 3 is still a count, while -1 falls through to absent.
    if (value->is_number_integer() && value->get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(value->get<std::int64_t>());
    }
    return std::nullopt;
}

std::optional<std::int64_t> tool_integer(const common::Json& args, std::string_view name) {
    const common::Json* value = tool_member(args, name);
    if (value == nullptr) return std::nullopt;
    if (value->is_number_unsigned()) {
        const std::uint64_t u = value->get<std::uint64_t>();
        // Above 2^63 - 1 the cast would turn a large positive number negative, so
        // 9223372036854775808 is absent instead.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(u);
    }
    if (value->is_number_integer()) return value->get<std::int64_t>();
    return std::nullopt;
}

}  // namespace computer::mac
