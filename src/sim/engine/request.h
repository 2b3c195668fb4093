// Reading a request's members, and finding a request's handler in a table by name.
//
// Each protocol area of the engine keeps one table of named handlers ("op" → function, or an
// attribute's, action's or effect's name → function); `find_row` looks a name up in one.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/json.h"
#include "sim/model.h"

namespace sim {

// A member of the given type, else nothing.
std::optional<std::string> req_string(const Json& r, const char* key);
std::optional<double> req_number(const Json& r, const char* key);
std::optional<std::int64_t> req_integer(const Json& r, const char* key);
std::optional<bool> req_bool(const Json& r, const char* key);
// A process id (an integer from 0 to the largest pid), else nothing.
std::optional<pid_t> req_pid(const Json& r, const char* key);
// An element reference [pid, id].
std::optional<std::pair<pid_t, ElementId>> req_element(const Json& r, const char* key);

// The row of `table` whose `name` is `name`, or null.
template <typename Row, std::size_t N>
const Row* find_row(const Row (&table)[N], std::string_view name) {
    for (const Row& row : table)
        if (row.name == name) return &row;
    return nullptr;
}

}  // namespace sim
