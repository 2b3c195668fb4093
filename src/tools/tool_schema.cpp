#include "tools/tool_schema.h"

#include <string>
#include <vector>

#include "common/json.h"
#include "tools/tool_table.h"

namespace tools {

namespace {

using common::Json;

// Parts refer to parts; deeper than this they refer to themselves.
constexpr int kMaxPartDepth = 8;

common::Result<Json> parse(std::string_view text, std::string_view what) {
    std::expected<Json, common::JsonSyntaxError> parsed = common::parse_json(text);
    if (!parsed) return common::fail(std::string(what) + ": " + parsed.error().render());
    return std::move(*parsed);
}

// The part "step_tool": the name of a tool a step may be, in the table's order.
Json step_tool_schema() {
    Json names = Json::array();
    for (const ToolRow& row : kToolTable)
        if (row.step) names.push_back(row.name);
    return {{"type", "string"}, {"enum", std::move(names)}};
}

common::Status resolve(Json& value, int depth);

common::Result<Json> part(std::string_view name, int depth) {
    if (depth > kMaxPartDepth)
        return common::fail("schema part `" + std::string(name) + "` refers to itself");
    if (name == "step_tool") return step_tool_schema();
    for (const SchemaPart& known : kSchemaParts) {
        if (known.name != name) continue;
        Json schema = TRY(parse(known.schema, "schema part `" + std::string(name) + "`"));
        TRY(resolve(schema, depth + 1));
        return schema;
    }
    return common::fail("no schema part `" + std::string(name) + "`");
}

// Replaces every {"$ref": NAME} within `value` by the part NAME.
common::Status resolve(Json& value, int depth) {
    if (value.is_object() && value.size() == 1 && value.contains("$ref") &&
        value["$ref"].is_string()) {
        value = TRY(part(value["$ref"].get<std::string>(), depth));
        return {};
    }
    if (value.is_object() || value.is_array())
        for (Json& item : value) TRY(resolve(item, depth));
    return {};
}

// Every argument of the row: its own, then those of each shared set it takes.
common::Result<Json> properties(const ToolRow& row) {
    const std::string what = "arguments of " + std::string(row.name);
    Json all = TRY(parse(row.mcp->arguments, what));
    if (!all.is_object()) return common::fail(what + ": not a JSON object");
    for (const SharedSchema& shared : kSharedSchemas) {
        if (!holds(row.mcp->shared, shared.bit)) continue;
        Json these = TRY(parse(shared.properties, "shared " + what));
        for (auto& [name, schema] : these.items()) {
            if (all.contains(name)) return common::fail(what + ": `" + name + "` twice");
            all[name] = std::move(schema);
        }
    }
    TRY(resolve(all, 0));
    return all;
}

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(' '), text.size());
        if (end > 0) out.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return out;
}

}  // namespace

common::Result<Json> input_schema(const ToolRow& row) {
    // Not TRY inside the braces: returning from the middle of a braced list leaks the members
    // already made.
    Json own_properties = TRY(properties(row));
    Json schema{{"type", "object"}, {"properties", std::move(own_properties)}};
    std::vector<std::string> required = words(row.mcp->required);
    if (!required.empty()) schema["required"] = std::move(required);
    return schema;
}

Json annotations(const Hints& hints) {
    Json out{{"readOnlyHint", hints.read_only}};
    if (!hints.read_only) {
        out["destructiveHint"] = hints.destructive;
        out["idempotentHint"] = hints.idempotent;
    }
    return out;
}

}  // namespace tools
