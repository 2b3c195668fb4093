#include "mcp/tool_call.h"

#include <vector>

#include "common/json.h"
#include "common/utf8.h"
#include "mcp/state_id_tag.h"
#include "tools/tool_table.h"

namespace mcp {

namespace {

using common::Json;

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

// The image items for the "images" member of a state: [{"data": ..., "mime_type": ...}].
void append_image_items(std::string& out, std::string_view images_text) {
    auto images = common::parse_json(images_text);
    if (!images || !images->is_array()) return;
    for (const Json& image : *images) {
        if (!image.is_object()) continue;
        auto data = image.find("data");
        auto mime_type = image.find("mime_type");
        if (data == image.end() || !data->is_string()) continue;
        out += ",{\"data\":";
        common::write_json_string(out, data->get_ref<const std::string&>());
        out += ",\"mimeType\":";
        common::write_json_string(out, mime_type != image.end() && mime_type->is_string()
                                           ? mime_type->get_ref<const std::string&>()
                                           : std::string("image/jpeg"));
        out += ",\"type\":\"image\"}";
    }
}

// The content items of a successful result: the result as JSON text, a state's tree and
// pictures apart.
void append_result_items(std::string& out, std::string_view result_text, std::string_view tag) {
    auto members = common::index_json_object(result_text);
    if (!members || !members->is_object) {
        std::string text;
        common::write_json_string(text, result_text);
        append_text_item(out, text);
        return;
    }
    std::string summary = "{";
    std::string_view tree, images;
    for (const auto& [key, value] : members->members) {
        if (key == "tree") {
            tree = value;
            continue;
        }
        if (key == "images") {
            images = value;
            continue;
        }
        if (summary.size() > 1) summary += ',';
        common::write_json_string(summary, key);
        summary += ':';
        if (key == "state_id") {
            auto id = common::parse_json(value);
            if (id && id->is_string()) {
                common::write_json_string(summary,
                                          tagged_state_id(id->get_ref<const std::string&>(), tag));
                continue;
            }
        }
        summary += value;
    }
    summary += '}';
    std::string text;
    common::write_json_string(text, summary);
    append_text_item(out, text);
    if (tree.size() > 2) {  // a string literal that is not ""
        out += ',';
        append_text_item(out, tree);
    }
    if (!images.empty()) append_image_items(out, images);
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

std::string call_tool_result(std::string_view answer_line, std::string_view tag) {
    // The helper writes UTF-8; a line cut short by its end might not be.
    auto answer = common::is_valid_utf8(answer_line)
                      ? common::index_json_object(answer_line)
                      : std::unexpected(common::JsonSyntaxError{"not UTF-8"});
    if (!answer || !answer->is_object) {
        return call_tool_error("the helper answered with a line that is not a JSON object");
    }
    const std::string_view* ok = answer->find("ok");
    if (ok == nullptr || *ok != "true") {
        const std::string_view* error = answer->find("error");
        if (error == nullptr || !error->starts_with('"')) {
            return call_tool_error("the helper refused the call without a message");
        }
        std::string out = "{\"content\":[";
        append_text_item(out, *error);
        out += "],\"isError\":true}";
        return out;
    }
    const std::string_view* result = answer->find("result");
    std::string out = "{\"content\":[";
    append_result_items(out, result != nullptr ? *result : std::string_view("null"), tag);
    out += "]}";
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
