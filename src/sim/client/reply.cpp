#include "sim/client/reply.h"

#include "common/utf8.h"

namespace sim::client {

namespace {

using common::Json;

// The member `key` of an indexed answer as a value; null when missing.
Json member(const common::JsonObjectIndex& answer, std::string_view key) {
    const std::string_view* text = answer.find(key);
    if (!text) return Json(nullptr);
    auto value = common::parse_json(*text);
    return value ? std::move(*value) : Json(nullptr);
}

// As `reply_from`, with the value left as its text.
Reply text_reply_from(const common::JsonObjectIndex& answer) {
    if (const std::string_view* value = answer.find("v")) {
        Reply r;
        r.kind = Reply::Kind::value;
        r.value_text = std::string(*value);
        return r;
    }
    Json rest = Json::object();
    for (const char* key : {"ax", "error"})
        if (answer.find(key)) rest[key] = member(answer, key);
    return reply_from(std::move(rest));
}

bool is_id(const Json& answer_id, std::uint64_t id) {
    return answer_id.is_number_unsigned() && answer_id.get<std::uint64_t>() == id;
}

}  // namespace

Reply reply_from(Json answer) {
    Reply r;
    if (auto it = answer.find("v"); it != answer.end()) {
        r.kind = Reply::Kind::value;
        r.value = std::move(*it);
    } else if (auto ax = answer.find("ax"); ax != answer.end() && ax->is_number_integer()) {
        r.kind = Reply::Kind::ax_error;
        r.ax = ax->get<std::int32_t>();
    } else {
        r.kind = Reply::Kind::error;
        auto e = answer.find("error");
        r.error = e != answer.end() && e->is_string() ? e->get<std::string>() : "malformed answer";
    }
    return r;
}

std::optional<Reply> reply_in_line(std::string_view line, std::uint64_t id, bool value_as_text) {
    if (!value_as_text) {
        auto answer = common::parse_json_bytes(line);
        if (!answer || !answer->is_object()) return std::nullopt;
        auto it = answer->find("id");
        if (it == answer->end() || !is_id(*it, id)) return std::nullopt;
        return reply_from(std::move(*answer));
    }
    // Checking and indexing the line builds nothing of its value, which its caller converts
    // from the text.
    if (!common::is_valid_utf8(line)) return std::nullopt;
    auto answer = common::index_json_object(line);
    if (!answer || !answer->is_object || !is_id(member(*answer, "id"), id)) return std::nullopt;
    return text_reply_from(*answer);
}

}  // namespace sim::client
