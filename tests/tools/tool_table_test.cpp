// The table of tools against what reads it: each row offered over MCP has a schema an agent
// can use and that offers what the helper reads, each tool the overlay names has its label in
// both languages, exactly the step rows are steps (for the helper and in the schema alike),
// and a row whose schema texts are broken is reported by name.
#include "tools/tool_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/json.h"
#include "computer/step_batch.h"
#include "computer/ui/activity_label.h"
#include "tools/tool_schema.h"

namespace {

using common::Json;
using tools::Runs;
using tools::ToolRow;
using Strings = std::vector<std::string>;

// Whether `value` holds a "$ref" member anywhere.
bool refers(const Json& value) {
    if (value.is_object() && value.contains("$ref")) return true;
    if (!value.is_object() && !value.is_array()) return false;
    for (const Json& item : value)
        if (refers(item)) return true;
    return false;
}

// The paths within `value` of every "type" that is a list of types.
Strings type_lists(const Json& value, const std::string& path = "") {
    Strings out;
    if (value.is_object()) {
        for (const auto& [key, item] : value.items()) {
            if (key == "type" && item.is_array()) out.push_back(path);
            for (std::string& inner : type_lists(item, path + "/" + key)) out.push_back(inner);
        }
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            for (std::string& inner : type_lists(value[i], path + "/" + std::to_string(i)))
                out.push_back(inner);
    }
    return out;
}

// The common arguments the helper reads for a tool that runs as `runs` (besides the tool's
// own), and of those the ones without which it refuses the call.
struct HelperReads {
    Strings read;
    Strings required;
};

HelperReads helper_reads(Runs runs) {
    switch (runs) {
        case Runs::get_state:
            return {{"app", "window", "screenshot", "max_elements"}, {"app"}};
        case Runs::action:
            return {{"app", "state_id", "return_state", "foreground", "window", "screenshot",
                     "max_elements"},
                    {"app"}};
        case Runs::steps:
            return {
                {"app", "steps", "state_id", "foreground", "window", "screenshot", "max_elements"},
                {"app", "steps"}};
        case Runs::open_app:
            return {{"bundle_id", "screenshot", "max_elements"}, {"bundle_id"}};
        case Runs::operation:
        case Runs::wait:
            return {};
    }
    return {};
}

std::vector<const ToolRow*> offered_rows() {
    std::vector<const ToolRow*> out;
    for (const ToolRow& row : tools::kToolTable)
        if (row.mcp) out.push_back(&row);
    return out;
}

Json schema_of(const ToolRow& row) {
    common::Result<Json> schema = tools::input_schema(row);
    EXPECT_TRUE(schema) << schema.error().render();
    return schema ? *schema : Json::object();
}

TEST(ToolTable, EveryOfferedRowHasASchemaAnAgentCanUse) {
    ASSERT_FALSE(offered_rows().empty());
    for (const ToolRow* row : offered_rows()) {
        SCOPED_TRACE(std::string(row->name));
        EXPECT_FALSE(row->mcp->title.empty());
        EXPECT_FALSE(row->mcp->description.empty());
        const Json schema = schema_of(*row);
        EXPECT_EQ(schema.value("type", ""), "object");
        ASSERT_TRUE(schema.contains("properties") && schema["properties"].is_object());
        EXPECT_FALSE(refers(schema)) << common::to_json(schema);
        for (const auto& [name, property] : schema["properties"].items()) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(property.is_object());
            EXPECT_TRUE(property.contains("type") || property.contains("anyOf"));
            EXPECT_FALSE(property.value("description", "").empty());
        }
        std::set<std::string> required;
        for (const Json& name : schema.value("required", Json::array())) {
            ASSERT_TRUE(name.is_string());
            EXPECT_TRUE(schema["properties"].contains(name.get<std::string>())) << name;
            EXPECT_TRUE(required.insert(name.get<std::string>()).second) << "twice: " << name;
        }
        EXPECT_EQ(type_lists(schema), Strings{}) << "some model APIs refuse a list of types";
        const Json hints = tools::annotations(row->mcp->hints);
        for (const char* hint :
             {"readOnlyHint", "destructiveHint", "idempotentHint", "openWorldHint"})
            EXPECT_TRUE(hints.contains(hint) && hints[hint].is_boolean()) << hint;
        EXPECT_EQ(hints.size(), 4u);
    }
}

// What a reader of the annotations concludes about a tool, from the table's hints.
TEST(ToolSchema, AReadOnlyToolIsIdempotentAndDestroysNothing) {
    struct Case {
        tools::Hints hints;
        const char* annotations;
    } cases[] = {
        {{.read_only = true, .destructive = true},
         R"({"destructiveHint":false,"idempotentHint":true,"openWorldHint":false,"readOnlyHint":true})"},
        {{.destructive = true, .open_world = true},
         R"({"destructiveHint":true,"idempotentHint":false,"openWorldHint":true,"readOnlyHint":false})"},
        {{.idempotent = true},
         R"({"destructiveHint":false,"idempotentHint":true,"openWorldHint":false,"readOnlyHint":false})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(common::to_json(tools::annotations(c.hints)), c.annotations);
}

TEST(ToolTable, SchemasOfferWhatTheHelperReads) {
    for (const ToolRow* row : offered_rows()) {
        SCOPED_TRACE(std::string(row->name));
        const Json schema = schema_of(*row);
        const HelperReads reads = helper_reads(row->runs);
        for (const std::string& name : reads.read)
            EXPECT_TRUE(schema["properties"].contains(name)) << name;
        const Json required = schema.value("required", Json::array());
        for (const std::string& name : reads.required)
            EXPECT_NE(std::find(required.begin(), required.end(), name), required.end()) << name;
        // The helper checks a state_id before every action and batch, and for nothing else.
        const bool checked = row->runs == Runs::action || row->runs == Runs::steps;
        EXPECT_EQ(tools::takes_state_id(*row), checked);
        EXPECT_EQ(schema["properties"].contains("state_id"), checked);
    }
}

TEST(ToolTable, EveryToolTheOverlayNamesHasItsLabelInBothLanguages) {
    const Json args = {{"text", "hello"}, {"keys", "cmd+s"}};
    for (const ToolRow& row : tools::kToolTable) {
        SCOPED_TRACE(std::string(row.name));
        const std::optional<std::string> english =
            computer::ui::activity_label(row.name, "Save", args, false);
        const std::optional<std::string> chinese =
            computer::ui::activity_label(row.name, "Save", args, true);
        // A batch labels each of its steps; a helper operation of its own shows no label.
        const bool labelled = row.runs != Runs::steps && row.runs != Runs::operation;
        EXPECT_EQ(row.label.rule != tools::LabelRule::none, labelled);
        if (!labelled) {
            EXPECT_EQ(english, std::nullopt);
            EXPECT_EQ(chinese, std::nullopt);
            continue;
        }
        ASSERT_TRUE(english && chinese);
        EXPECT_FALSE(english->empty());
        EXPECT_NE(*english, *chinese);
        // What the rule shows reaches the label.
        const char* shown = row.label.rule == tools::LabelRule::element      ? "Save"
                            : row.label.rule == tools::LabelRule::typed_text ? "hello"
                            : row.label.rule == tools::LabelRule::keys       ? "cmd+s"
                                                                             : "";
        EXPECT_NE(english->find(shown), std::string::npos) << *english;
        EXPECT_NE(chinese->find(shown), std::string::npos) << *chinese;
    }
}

TEST(ToolTable, ExactlyTheStepRowsAreStepsForTheHelperAndInTheSchema) {
    const ToolRow* batch = nullptr;
    for (const ToolRow& row : tools::kToolTable)
        if (row.runs == Runs::steps) batch = &row;
    ASSERT_NE(batch, nullptr);
    const Json branches = schema_of(*batch)["properties"]["steps"]["items"]["anyOf"];
    ASSERT_TRUE(branches.is_array());
    Strings offered;
    for (const Json& branch : branches) {
        ASSERT_EQ(branch["properties"]["tool"]["enum"].size(), 1u) << branch;
        offered.push_back(branch["properties"]["tool"]["enum"][0]);
    }
    Strings steps;
    for (const ToolRow& row : tools::kToolTable) {
        SCOPED_TRACE(std::string(row.name));
        const Json one_step = {{"steps", Json::array({{{"tool", row.name}}})}};
        EXPECT_EQ(computer::read_steps(one_step).has_value(), row.step);
        if (row.step) steps.emplace_back(row.name);
    }
    EXPECT_EQ(offered, steps);
}

// A step is described as the tool it names: that tool's own arguments (but the batch's app),
// its required ones, and room for members the helper ignores.
TEST(ToolTable, EachStepCarriesTheArgumentsOfItsTool) {
    const ToolRow* batch = tools::find_tool("computer_steps");
    ASSERT_NE(batch, nullptr);
    const Json branches = schema_of(*batch)["properties"]["steps"]["items"]["anyOf"];
    for (const Json& branch : branches) {
        const std::string name = branch["properties"]["tool"]["enum"][0];
        SCOPED_TRACE(name);
        const Json& args = branch["properties"]["args"];
        EXPECT_EQ(args["type"], "object");
        EXPECT_EQ(args["additionalProperties"], true);
        const ToolRow* row = tools::find_tool(name);
        ASSERT_NE(row, nullptr);
        if (!row->mcp) {
            EXPECT_EQ(args["properties"], common::parse_json(row->step_arguments).value());
            continue;
        }
        Json own = schema_of(*row);
        own["properties"].erase("app");
        // The tool's arguments without their defaults: a step's are the batch's.
        for (auto& [name, property] : own["properties"].items()) {
            property.erase("default");
            EXPECT_FALSE(args["properties"][name].contains("default")) << name;
        }
        EXPECT_EQ(args["properties"], own["properties"]);
        Json required = Json::array();
        for (const Json& required_name : own.value("required", Json::array()))
            if (required_name != "app") required.push_back(required_name);
        EXPECT_EQ(args.value("required", Json::array()), required);
    }
    const tools::ToolRow* wait = tools::find_tool("computer_wait");
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(common::parse_json(wait->step_arguments).value().contains("ms"));
}

TEST(ToolSchema, ABrokenRowIsReportedByName) {
    struct Case {
        const char* what;
        tools::McpEntry mcp;
        std::string error;
    };
    const Case cases[] = {
        {"arguments that are not JSON",
         {.title = "t", .description = "d", .arguments = R"({"a": )"},
         "arguments of computer_broken: EOF while parsing a value at line 1 column 6"},
        {"arguments that are not an object",
         {.title = "t", .description = "d", .arguments = "[]"},
         "arguments of computer_broken: not a JSON object"},
        {"a part the table lacks",
         {.title = "t", .description = "d", .arguments = R"({"a": {"$ref": "nothing"}})"},
         "no schema part `nothing`"},
        {"an argument both shared and its own",
         {.title = "t",
          .description = "d",
          .shared = tools::Shared::app,
          .arguments = R"({"app": {"type": "string"}})"},
         "arguments of computer_broken: `app` twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRow row{.name = "computer_broken", .runs = Runs::action, .mcp = c.mcp};
        common::Result<Json> schema = tools::input_schema(row);
        ASSERT_FALSE(schema);
        EXPECT_EQ(schema.error().render(), c.error);
    }
}

TEST(ToolSchema, SharedArgumentsAndPartsArePutInPlace) {
    const ToolRow row{.name = "computer_made_up",
                      .runs = Runs::action,
                      .mcp = tools::McpEntry{.title = "t",
                                             .description = "d",
                                             .shared = tools::Shared::app | tools::Shared::target,
                                             .arguments = R"({"from": {"$ref": "point"}})",
                                             .required = "app  from"}};
    const Json schema = schema_of(row);
    const Json& properties = schema["properties"];
    EXPECT_EQ(properties.size(), 5u);
    for (const char* name : {"app", "element", "x", "y", "from"})
        EXPECT_TRUE(properties.contains(name)) << name;
    // A part within a part is put in place too.
    EXPECT_EQ(properties["from"]["properties"]["x"], properties["x"]);
    EXPECT_EQ(schema["required"], Json({"app", "from"}));
    EXPECT_FALSE(refers(schema));
}

}  // namespace
