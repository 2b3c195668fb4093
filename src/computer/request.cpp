#include "computer/request.h"

namespace computer {

std::expected<Request, common::JsonSyntaxError> Request::parse(std::string_view line) {
    auto index = common::index_json_object(line);
    if (!index) return std::unexpected(std::move(index).error());
    return Request(std::move(*index));
}

std::optional<common::Json> Request::member(std::string_view name) const {
    const std::string_view* text = index_.find(name);
    if (text == nullptr) return std::nullopt;
    // The whole line was checked already, so a member's text always parses.
    return common::parse_json(*text).value_or(nullptr);
}

std::optional<std::string> Request::string_member(std::string_view name) const {
    const std::string_view* text = index_.find(name);
    if (text == nullptr || text->empty() || text->front() != '"') return std::nullopt;
    auto value = common::parse_json(*text);
    if (!value || !value->is_string()) return std::nullopt;
    return std::move(value->get_ref<std::string&>());
}

}  // namespace computer
