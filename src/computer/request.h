// One request line, checked as JSON, with its top-level members built only when read.
//
// Most of a request's members are never looked at (an unknown operation reads only "op",
// the loop only "id"), so the line is validated once and each member's value is parsed from
// its text on demand. Member names match exactly; a duplicate name means its last value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/json.h"

namespace computer {

class Request {
  public:
    // REQUIRES: `line` is valid UTF-8 and outlives the request.
    static std::expected<Request, common::JsonSyntaxError> parse(std::string_view line);

    // The member's value, or none when the request has no such member (or is no object).
    std::optional<common::Json> member(std::string_view name) const;
    // The member's value when it is a JSON string.
    std::optional<std::string> string_member(std::string_view name) const;
    // "id" to echo: the member, else null.
    common::Json id() const { return member("id").value_or(nullptr); }

  private:
    explicit Request(common::JsonObjectIndex index) : index_(std::move(index)) {}
    common::JsonObjectIndex index_;
};

}  // namespace computer
