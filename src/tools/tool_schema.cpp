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

common::Result<Json> properties(const ToolRow& row);
std::vector<std::string> words(std::string_view text);

// Removes every "default" within `value`. Converters fill defaults in, and a step's defaults
// are the batch's (its `foreground`), not those of the tool called alone.
void drop_defaults(Json& value) {
    if (value.is_object()) value.erase("default");
    if (value.is_object() || value.is_array())
        for (Json& item : value) drop_defaults(item);
}

// One branch of the part "step": a step that is `row`, with that tool's own arguments but
// the batch's `app`, and no defaults. A step's arguments may hold more than the tool reads
// (the helper ignores the rest), so converters that drop undeclared members must keep them.
common::Result<Json> step_branch(const ToolRow& row) {
    Json args =
        TRY(row.mcp ? properties(row)
                    : parse(row.step_arguments, "step arguments of " + std::string(row.name)));
    args.erase("app");
    drop_defaults(args);
    Json args_schema{{"type", "object"},
                     {"description", "the arguments of " + std::string(row.name) +
                                         "; app is always the batch's, foreground defaults to the "
                                         "batch's"},
                     {"properties", std::move(args)},
                     {"additionalProperties", true}};
    std::vector<std::string> required;
    if (row.mcp)
        for (std::string& name : words(row.mcp->required))
            if (name != "app") required.push_back(std::move(name));
    if (!required.empty()) args_schema["required"] = std::move(required);
    return Json{
        {"type", "object"},
        {"properties",
         {{"tool", {{"type", "string"}, {"enum", {row.name}}, {"description", "the step's tool"}}},
          {"args", std::move(args_schema)}}},
        {"required", {"tool"}}};
}

// The part "step": one step of a batch, as any of the step tools (`anyOf`, which the schema
// subsets of model APIs keep; the tool names tell the branches apart).
common::Result<Json> step_schema() {
    Json branches = Json::array();
    for (const ToolRow& row : kToolTable)
        if (row.step) branches.push_back(TRY(step_branch(row)));
    return Json{{"description", "one step: a tool and its arguments"},
                {"anyOf", std::move(branches)}};
}

common::Status resolve(Json& value, int depth);

common::Result<Json> part(std::string_view name, int depth) {
    if (depth > kMaxPartDepth)
        return common::fail("schema part `" + std::string(name) + "` refers to itself");
    if (name == "step") return step_schema();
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
    return {{"readOnlyHint", hints.read_only},
            {"destructiveHint", !hints.read_only && hints.destructive},
            {"idempotentHint", hints.read_only || hints.idempotent},
            {"openWorldHint", hints.open_world}};
}

}  // namespace tools
