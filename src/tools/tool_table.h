// The table of tools: one row for each tool an agent can call, whether the helper's "tool"
// operation runs it, a helper operation of its own answers it or only a step batch knows it.
// Adding a tool is adding its row here (docs/adding-a-tool.md); the helper's dispatcher, the
// activity labels, the step batches and the MCP catalog read the rows, and the MCP catalog
// lists the tools offered over MCP in the table's order.
//
// The argument schemas are JSON texts: the arguments several tools share once each below,
// and parts that schemas refer to as `{"$ref": NAME}` (tools/tool_schema.h puts them
// together; the part "step", one step of a batch, is made from the step rows). A
// compile-time constant.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "tools/tool_row.h"

namespace tools {

// The schemas of the arguments in one bit of `Shared`, a JSON object by argument name.
struct SharedSchema {
    Shared bit;
    std::string_view properties;
};

inline constexpr SharedSchema kSharedSchemas[] = {
    {Shared::app, R"json({"app": {"type": "string", "description":
        "bundle_id or name of a running app, as computer_list_apps shows it (e.g. \"com.apple.TextEdit\" or \"TextEdit\")"}})json"},
    {Shared::state_id, R"json({"state_id": {"type": "string", "description":
        "the state_id of the state you chose the target from; when the window changed since, nothing is done and the answer is the current state with \"error\": \"stale_state\""}})json"},
    {Shared::return_state, R"json({"return_state": {"type": "boolean", "default": true,
        "description": "answer with the window's fresh state after the action"}})json"},
    {Shared::screenshot, R"json({"screenshot": {"type": "boolean", "default": true, "description":
        "include a JPEG screenshot of the window in the state (needed to aim at x/y points); false is faster and smaller"}})json"},
    {Shared::max_elements,
     R"json({"max_elements": {"type": "integer", "minimum": 0, "default": 1500,
        "description": "most elements to number in the tree (50 to 5000 are used)"}})json"},
    {Shared::window, R"json({"window": {"type": "integer", "minimum": 0, "description":
        "id of the window to capture (from computer_list_apps); default: the focused window"}})json"},
    {Shared::foreground, R"json({"foreground": {"type": "boolean", "default": false, "description":
        "bring the app to the front and use the real pointer and keyboard (only when the person is not using the Mac); default is background"}})json"},
    {Shared::target, R"json({"element": {"type": "integer", "minimum": 1,
        "description": "number [n] of the element in the latest state's tree"},
        "x": {"$ref": "x"}, "y": {"$ref": "y"}})json"},
};

// A wait step's pause when it names none, and the longest one it makes (a longer one is cut
// to this).
inline constexpr std::uint64_t kWaitDefaultMs = 500;
inline constexpr std::uint64_t kWaitLongestMs = 10000;

// A schema that others refer to as `{"$ref": NAME}`.
struct SchemaPart {
    std::string_view name;
    std::string_view schema;
};

inline constexpr SchemaPart kSchemaParts[] = {
    {"x", R"json({"type": "number", "description":
        "x of a point in the latest screenshot of this app, in pixels from its top left; give x and y together instead of element"})json"},
    {"y", R"json({"type": "number", "description":
        "y of a point in the latest screenshot of this app, in pixels from its top left; give x and y together instead of element"})json"},
    {"element", R"json({"type": "integer", "minimum": 1,
        "description": "number [n] of the element in the latest state"})json"},
    {"point", R"json({"type": "object", "properties": {
        "element": {"type": "integer", "minimum": 1, "description": "element number in the latest state"},
        "x": {"$ref": "x"}, "y": {"$ref": "y"}},
        "description": "an element ({\"element\": 4}) or a screenshot point ({\"x\": 120, \"y\": 300})"})json"},
};

// The arguments of every tool that acts on a running application.
inline constexpr Shared kActionArguments = Shared::app | Shared::state_id | Shared::return_state |
                                           Shared::screenshot | Shared::max_elements |
                                           Shared::window | Shared::foreground;

inline constexpr ToolRow kToolTable[] = {
    {.name = "computer_list_apps",
     .runs = Runs::operation,
     .operation = "list_apps",
     .mcp = McpEntry{
         .title = "List apps",
         .description =
             "List the running apps that have windows, front-most first: each app's bundle_id, "
             "name, pid and windows (id, title, focused). Start here to find the `app` for the "
             "other tools.",
         .hints = {.read_only = true}}},
    {.name = "computer_resolve",
     .runs = Runs::operation,
     .operation = "resolve",
     .mcp = McpEntry{
         .title = "Find an app",
         .description =
             "Find one app by bundle_id or name and answer its bundle_id, name and whether it is "
             "running. With installed: true it also looks among installed apps that are not "
             "running (open one with computer_open_app).",
         .arguments = R"json({
             "app": {"type": "string", "description": "bundle_id or name of the app"},
             "installed": {"type": "boolean", "default": false,
                           "description": "also look among installed apps"}})json",
         .required = "app",
         .hints = {.read_only = true}}},
    {.name = "computer_permissions",
     .runs = Runs::operation,
     .operation = "permissions",
     .mcp = McpEntry{
         .title = "Check permissions",
         .description =
             "Report whether this helper has the Accessibility and Screen Recording permissions "
             "(\"granted\" or \"denied\"). With request: true, ask the person for a missing one: "
             "the system prompt or the page of System Settings opens on their screen.",
         .arguments = R"json({"request": {"type": "boolean", "default": false,
                                          "description": "ask the person for what is missing"}})json",
         .hints = {.idempotent = true}}},
    {.name = "computer_get_state",
     .runs = Runs::get_state,
     .label = {LabelRule::fixed, {"Looking at the window", "查看窗口"}},
     .mcp = McpEntry{
         .title = "Look at a window",
         .description =
             "Capture one window of a running app: its accessibility tree as indented text with "
             "numbered elements ([n]) and, by default, a JPEG screenshot. Answers a state_id: "
             "pass it to the action tools, which refuse to act when the window changed. Element "
             "numbers and screenshot pixels always refer to the latest state of the app.",
         .shared = Shared::app | Shared::window | Shared::screenshot | Shared::max_elements,
         .required = "app",
         .hints = {.read_only = true}}},
    {.name = "computer_click",
     .runs = Runs::action,
     .step = true,
     .label = {LabelRule::element, {"Clicking ", "点击"}, {"Clicking", "点击"}},
     .outline = Outline::target,
     .mcp = McpEntry{
         .title = "Click",
         .description =
             "Click an element of the latest state (element) or a point of its screenshot (x and "
             "y). In the background the element is pressed through accessibility where it can "
             "be, else a click is sent to the app alone; foreground: true moves the real pointer.",
         .shared = kActionArguments | Shared::target,
         .arguments = R"json({
             "button": {"type": "string", "enum": ["left", "right", "middle"], "default": "left",
                        "description": "mouse button"},
             "count": {"type": "integer", "minimum": 0,
                       "description": "number of clicks (2 for a double click)"},
             "clicks": {"type": "integer", "minimum": 0,
                        "description": "number of clicks, used when count is absent"},
             "double": {"type": "boolean", "default": false,
                        "description": "a double click, when neither count nor clicks is given"}})json",
         .required = "app",
         .hints = {.destructive = true, .open_world = true}}},
    {.name = "computer_type",
     .runs = Runs::action,
     .step = true,
     .label = {LabelRule::typed_text, {"Typing ", "输入"}, {"Typing", "输入文字"}},
     .outline = Outline::target,
     .mcp = McpEntry{
         .title = "Type text",
         .description =
             "Enter text into the app's focused field, or into element first. In the background "
             "the text is inserted through accessibility, else typed as key events to the app "
             "alone.",
         .shared = kActionArguments,
         .arguments = R"json({
             "text": {"type": "string", "description": "the text to enter"},
             "element": {"type": "integer", "minimum": 1,
                         "description": "the field to type into, from the latest state"},
             "clear": {"type": "boolean", "default": false,
                       "description": "replace the field's text instead of inserting"},
             "submit": {"type": "boolean", "default": false, "description": "press Return afterwards"},
             "via": {"type": "string", "enum": ["keys"], "description":
                     "\"keys\" types key events instead of inserting through accessibility"}})json",
         .required = "app text",
         .hints = {.destructive = true, .open_world = true}}},
    {.name = "computer_key",
     .runs = Runs::action,
     .step = true,
     .label = {LabelRule::keys, {"Pressing ", "按 "}},
     .mcp = McpEntry{
         .title = "Press keys",
         .description =
             "Press key combinations such as \"cmd+l\", \"return\" or \"cmd+shift+t\"; several "
             "are separated by spaces, as in \"cmd+a delete\". Modifiers: cmd, shift, ctrl, alt "
             "(opt), fn. In the background a command shortcut is carried out through the app's "
             "menu where possible. Shortcuts the system acts on (switching apps, Spotlight) are "
             "refused in the foreground: use computer_open_app to change apps.",
         .shared = kActionArguments,
         .arguments = R"json({
             "keys": {"type": "string", "description": "the key combinations, e.g. \"cmd+l\""},
             "key": {"type": "string", "description": "used when keys is absent"}})json",
         .required = "app keys",
         .hints = {.destructive = true, .open_world = true}}},
    {.name = "computer_scroll",
     .runs = Runs::action,
     .step = true,
     .label = {LabelRule::fixed, {"Scrolling", "滚动"}},
     .outline = Outline::target,
     .mcp = McpEntry{
         .title = "Scroll",
         .description = "Scroll at an element or screenshot point of the latest state, by default "
                        "at the centre of its window.",
         .shared = kActionArguments | Shared::target,
         .arguments = R"json({
             "direction": {"type": "string", "enum": ["up", "down", "left", "right"],
                           "default": "down", "description": "the direction to scroll"},
             "amount": {"type": "integer", "default": 3, "description": "how many lines"}})json",
         .required = "app",
         .hints = {.open_world = true}}},
    {.name = "computer_drag",
     .runs = Runs::action,
     .label = {LabelRule::fixed, {"Dragging", "拖动"}},
     .outline = Outline::from,
     .mcp = McpEntry{
         .title = "Drag",
         .description =
             "Drag with the real pointer from one element or screenshot point to another. Always "
             "runs in the foreground, so only when the person is not using the Mac.",
         .shared = kActionArguments,
         .arguments = R"json({"from": {"$ref": "point"}, "to": {"$ref": "point"}})json",
         .required = "app from to",
         .hints = {.destructive = true, .open_world = true}}},
    {.name = "computer_set_value",
     .runs = Runs::action,
     .step = true,
     .label = {LabelRule::element, {"Setting ", "设置"}},
     .outline = Outline::target,
     .mcp = McpEntry{
         .title = "Set a value",
         .description =
             "Set the value of an element of the latest state directly through accessibility (a "
             "text field's text, a slider's number, a checkbox's state). When the value can't be "
             "set, click the element and use computer_type.",
         .shared = kActionArguments,
         .arguments = R"json({
             "element": {"$ref": "element"},
             "value": {"anyOf": [{"type": "string"}, {"type": "number"}, {"type": "boolean"}],
                       "description": "the new value: a text, a number or true/false"}})json",
         .required = "app element value",
         .hints = {.destructive = true, .idempotent = true, .open_world = true}}},
    {.name = "computer_action",
     .runs = Runs::action,
     .step = true,
     .label = {LabelRule::element, {"Using ", "操作"}},
     .outline = Outline::target,
     .mcp = McpEntry{
         .title = "Perform an accessibility action",
         .description =
             "Perform an accessibility action on an element of the latest state, such as AXPress, "
             "AXShowMenu, AXIncrement, AXDecrement, AXConfirm or AXCancel. An unsupported action "
             "is refused with the list of those the element supports.",
         .shared = kActionArguments,
         .arguments = R"json({
             "element": {"$ref": "element"},
             "action": {"type": "string",
                        "description": "the accessibility action, e.g. \"AXPress\""}})json",
         .required = "app element action",
         .hints = {.destructive = true, .open_world = true}}},
    {.name = "computer_open_app",
     .runs = Runs::open_app,
     .label = {LabelRule::fixed, {"Opening", "打开"}},
     .mcp = McpEntry{
         .title = "Open an app",
         .description =
             "Open an app by bundle_id, or bring it to the front when it runs, wait until it "
             "shows a window (up to about 10 s) and answer that window's state.",
         .shared = Shared::screenshot | Shared::max_elements,
         .arguments = R"json({"bundle_id": {"type": "string", "description":
                                 "the app's bundle identifier, e.g. \"com.apple.TextEdit\""}})json",
         .required = "bundle_id",
         .hints = {.idempotent = true}}},
    {.name = "computer_steps",
     .runs = Runs::steps,
     .mcp = McpEntry{
         .title = "Run several steps",
         .description =
             "Run 1 to 7 actions on one app in order and answer one fresh state at the end, with "
             "\"steps\" (what each completed step did) and, if the batch stopped early, "
             "\"step_error\" (why). Steps may be computer_click, computer_type, computer_key, "
             "computer_scroll, computer_set_value, computer_action, and computer_wait (args: ms, "
             "default 500, at most 10000). Each step acts on the batch's app.",
         .shared = Shared::app | Shared::state_id | Shared::foreground | Shared::screenshot |
                   Shared::max_elements | Shared::window,
         .arguments = R"json({"steps": {"type": "array", "minItems": 1, "maxItems": 7,
             "description": "the steps, in order",
             "items": {"$ref": "step"}}})json",
         .required = "app steps",
         .hints = {.destructive = true, .open_world = true}}},
    {.name = "computer_wait",
     .runs = Runs::wait,
     .step = true,
     .label = {LabelRule::fixed, {"Waiting", "等待页面加载"}},
     .step_arguments = R"json({"ms": {"type": "integer", "minimum": 0, "description":
         "how long to wait, in milliseconds: 500 when not given, at most 10000"}})json"},
};

// The row named `name`, or null.
constexpr const ToolRow* find_tool(std::string_view name) {
    for (const ToolRow& row : kToolTable)
        if (row.name == name) return &row;
    return nullptr;
}

// Checks of the table as a whole; a row that breaks one does not compile.
// (Counted by name: the sanitizers' instrumentation makes a compared pointer into the table no
// constant expression.)
constexpr bool names_are_unique() {
    for (const ToolRow& row : kToolTable) {
        int rows_of_name = 0;
        for (const ToolRow& other : kToolTable) rows_of_name += other.name == row.name ? 1 : 0;
        if (rows_of_name != 1) return false;
    }
    return true;
}
static_assert(names_are_unique(), "two rows of the tool table have one name");

constexpr bool steps_act_or_wait() {
    for (const ToolRow& row : kToolTable)
        if (row.step && row.runs != Runs::action && row.runs != Runs::wait) return false;
    return true;
}
static_assert(steps_act_or_wait(), "a step of a batch is an action tool or a wait");

constexpr bool operations_are_named() {
    for (const ToolRow& row : kToolTable)
        if ((row.runs == Runs::operation) == row.operation.empty()) return false;
    return true;
}
static_assert(operations_are_named(), "a helper operation of its own, and only one, names it");

}  // namespace tools
