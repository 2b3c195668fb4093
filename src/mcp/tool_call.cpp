#include "mcp/tool_call.h"

#include <vector>

#include "common/json.h"
#include "common/utf8.h"
#include "mcp/state_id_tag.h"
#include "tools/tool_table.h"

namespace mcp {

namespace {

using common::Json;
using common::JsonTextTree;
using Node = JsonTextTree::Node;

void untag_state_id(Json& arguments, const std::string& tag) {
    if (!arguments.is_object()) return;
    auto found = arguments.find("state_id");
    if (found != arguments.end() && found->is_string()) {
        *found = helper_state_id(found->get_ref<const std::string&>(), tag);
    }
}

void append_text_item(std::string& out, std::string_view json_string_literal) {
    out += "{\"text\":";
    out += json_string_literal;
    out += ",\"type\":\"text\"}";
}

// Appends a string literal of a checked text as the writer would write its value. One without
// a backslash holds no escape, so no quote or control character either: it is that already,
// and a picture's Base64 text is copied once, as it is.
void append_string_literal(std::string& out, std::string_view literal) {
    if (literal.find('\\') == std::string_view::npos) {
        out += literal;
        return;
    }
    common::write_json_string(out, common::parse_json(literal)->get_ref<const std::string&>());
}

// The image items for the "images" member of a state: [{"data": ..., "mime_type": ...}].
void append_image_items(std::string& out, const JsonTextTree& answer, const Node& images) {
    if (!images.is_array()) return;
    for (const Node* image : answer.children(images)) {
        const Node* data = answer.member(*image, "data");
        const Node* mime_type = answer.member(*image, "mime_type");
        if (data == nullptr || !data->is_string()) continue;
        out += ",{\"data\":";
        append_string_literal(out, data->text);
        out += ",\"mimeType\":";
        append_string_literal(out, mime_type != nullptr && mime_type->is_string()
                                       ? mime_type->text
                                       : std::string_view("\"image/jpeg\""));
        out += ",\"type\":\"image\"}";
    }
}

// The content items of a successful result: the result as JSON text, a state's tree and
// pictures apart.
void append_result_items(std::string& out, const JsonTextTree& answer, const Node* result,
                         std::string_view tag) {
    if (result == nullptr || !result->is_object()) {
        std::string text;
        common::write_json_string(text, result != nullptr ? result->text : "null");
        append_text_item(out, text);
        return;
    }
    std::string summary = "{";
    std::string_view tree;
    const Node* images = nullptr;
    for (const Node* member : answer.children(*result)) {
        const std::string& key = member->key;
        if (key == "tree") {
            tree = member->text;
            continue;
        }
        if (key == "images") {
            images = member;
            continue;
        }
        if (summary.size() > 1) summary += ',';
        common::write_json_string(summary, key);
        summary += ':';
        if (key == "state_id" && member->is_string()) {
            auto id = common::parse_json(member->text);
            common::write_json_string(summary,
                                      tagged_state_id(id->get_ref<const std::string&>(), tag));
            continue;
        }
        summary += member->text;
    }
    summary += '}';
    std::string text;
    common::write_json_string(text, summary);
    append_text_item(out, text);
    if (tree.size() > 2) {  // a string literal that is not ""
        out += ',';
        append_text_item(out, tree);
    }
    if (images != nullptr) append_image_items(out, answer, *images);
}

}  // namespace

Json helper_request(const ToolSpec& tool, const Json& arguments, const CallContext& context,
                    const std::string& tag) {
    Json args = arguments;
    untag_state_id(args, tag);
    const tools::ToolRow* row = tools::find_tool(tool.name);
    // A batch's steps carry state ids of their own.
    if (row && row->runs == tools::Runs::steps && args.is_object()) {
        auto steps = args.find("steps");
        if (steps != args.end() && steps->is_array()) {
            for (Json& step : *steps) {
                if (step.is_object() && step.contains("args")) untag_state_id(step["args"], tag);
            }
        }
    }
    Json request{{"op", tool.op}, {"args", std::move(args)}, {"session", context.session}};
    if (tool.op == "tool") request["tool"] = tool.name;
    if (context.turn) request["turn"] = *context.turn;
    if (context.operator_name) request["operator"] = *context.operator_name;
    return request;
}

void append_call_tool_result(std::string& out, std::string_view answer_line, std::string_view tag) {
    // The helper writes UTF-8; a line cut short by its end might not be.
    auto answer = common::is_valid_utf8(answer_line)
                      ? common::index_json_tree(answer_line)
                      : std::unexpected(common::JsonSyntaxError{"not UTF-8"});
    if (!answer || !answer->root().is_object()) {
        out += call_tool_error("the helper answered with a line that is not a JSON object");
        return;
    }
    const Node* ok = answer->member(answer->root(), "ok");
    if (ok == nullptr || ok->text != "true") {
        const Node* error = answer->member(answer->root(), "error");
        if (error == nullptr || !error->is_string()) {
            out += call_tool_error("the helper refused the call without a message");
            return;
        }
        out += "{\"content\":[";
        append_text_item(out, error->text);
        out += "],\"isError\":true}";
        return;
    }
    // The result is about as long as the answer: one allocation for a picture's text.
    out.reserve(out.size() + answer_line.size() + 1024);
    out += "{\"content\":[";
    append_result_items(out, *answer, answer->member(answer->root(), "result"), tag);
    out += "]}";
}

std::string call_tool_result(std::string_view answer_line, std::string_view tag) {
    std::string out;
    append_call_tool_result(out, answer_line, tag);
    return out;
}

std::string call_tool_error(std::string_view message) {
    std::string text;
    common::write_json_string(text, message);
    std::string out = "{\"content\":[";
    append_text_item(out, text);
    out += "],\"isError\":true}";
    return out;
}

}  // namespace mcp
