#include "mcp/tool_catalog.h"

#include <vector>

#include "common/json.h"

namespace mcp {

namespace {

using common::Json;

Json string_property(const char* description) {
    return {{"type", "string"}, {"description", description}};
}
Json boolean_property(bool fallback, const char* description) {
    return {{"type", "boolean"}, {"default", fallback}, {"description", description}};
}
Json element_property(const char* description) {
    return {{"type", "integer"}, {"minimum", 1}, {"description", description}};
}
Json coordinate_property(const char* axis) {
    return {{"type", "number"},
            {"description", std::string(axis) +
                                " of a point in the latest screenshot of this app, in pixels from "
                                "its top left; give x and y together instead of element"}};
}

Json app_property() {
    return string_property(
        "bundle_id or name of a running app, as computer_list_apps shows it (e.g. "
        "\"com.apple.TextEdit\" or \"TextEdit\")");
}
Json screenshot_property() {
    return boolean_property(true,
                            "include a JPEG screenshot of the window in the state (needed to aim "
                            "at x/y points); false is faster and smaller");
}
Json max_elements_property() {
    return {{"type", "integer"},
            {"minimum", 0},
            {"default", 1500},
            {"description", "most elements to number in the tree (50 to 5000 are used)"}};
}
Json window_property() {
    return {{"type", "integer"},
            {"minimum", 0},
            {"description",
             "id of the window to capture (from computer_list_apps); default: the focused window"}};
}
Json state_id_property() {
    return string_property(
        "the state_id of the state you chose the target from; when the window changed since, "
        "nothing is done and the answer is the current state with \"error\": \"stale_state\"");
}
Json return_state_property() {
    return boolean_property(true, "answer with the window's fresh state after the action");
}
Json foreground_property() {
    return boolean_property(false,
                            "bring the app to the front and use the real pointer and keyboard "
                            "(only when the person is not using the Mac); default is background");
}

// An object schema with the given properties, the named ones required.
Json object_schema(Json properties, std::vector<std::string> required = {}) {
    Json schema{{"type", "object"}, {"properties", std::move(properties)}};
    if (!required.empty()) schema["required"] = std::move(required);
    return schema;
}

// The arguments every action tool takes besides its own.
Json action_properties(Json own) {
    own["app"] = app_property();
    own["state_id"] = state_id_property();
    own["return_state"] = return_state_property();
    own["screenshot"] = screenshot_property();
    own["max_elements"] = max_elements_property();
    own["window"] = window_property();
    own["foreground"] = foreground_property();
    return own;
}

Json target_properties(Json own) {
    own["element"] = element_property("number [n] of the element in the latest state's tree");
    own["x"] = coordinate_property("x");
    own["y"] = coordinate_property("y");
    return own;
}

Json annotations(bool read_only, bool destructive, bool idempotent) {
    Json hints{{"readOnlyHint", read_only}};
    if (!read_only) {
        hints["destructiveHint"] = destructive;
        hints["idempotentHint"] = idempotent;
    }
    return hints;
}

struct Entry {
    const char* name;
    const char* op;
    const char* title;
    const char* description;
    Json schema;
    Json hints;
};

std::vector<Entry> entries() {
    std::vector<Entry> list;
    list.push_back(
        {"computer_list_apps", "list_apps", "List apps",
         "List the running apps that have windows, front-most first: each app's bundle_id, name, "
         "pid and windows (id, title, focused). Start here to find the `app` for the other "
         "tools.",
         object_schema(Json::object()), annotations(true, false, true)});
    list.push_back(
        {"computer_resolve", "resolve", "Find an app",
         "Find one app by bundle_id or name and answer its bundle_id, name and whether it is "
         "running. With installed: true it also looks among installed apps that are not running "
         "(open one with computer_open_app).",
         object_schema({{"app", string_property("bundle_id or name of the app")},
                        {"installed", boolean_property(false, "also look among installed apps")}},
                       {"app"}),
         annotations(true, false, true)});
    list.push_back(
        {"computer_permissions", "permissions", "Check permissions",
         "Report whether this helper has the Accessibility and Screen Recording permissions "
         "(\"granted\" or \"denied\"). With request: true, ask the person for a missing one: the "
         "system prompt or the page of System Settings opens on their screen.",
         object_schema(
             {{"request", boolean_property(false, "ask the person for what is missing")}}),
         annotations(false, false, true)});
    list.push_back(
        {"computer_get_state", "tool", "Look at a window",
         "Capture one window of a running app: its accessibility tree as indented text with "
         "numbered elements ([n]) and, by default, a JPEG screenshot. Answers a state_id: pass it "
         "to the action tools, which refuse to act when the window changed. Element numbers and "
         "screenshot pixels always refer to the latest state of the app.",
         object_schema({{"app", app_property()},
                        {"window", window_property()},
                        {"screenshot", screenshot_property()},
                        {"max_elements", max_elements_property()}},
                       {"app"}),
         annotations(true, false, true)});
    list.push_back(
        {"computer_click", "tool", "Click",
         "Click an element of the latest state (element) or a point of its screenshot (x and "
         "y). In the background the element is pressed through accessibility where it can be, "
         "else a click is sent to the app alone; foreground: true moves the real pointer.",
         object_schema(
             action_properties(target_properties(
                 {{"button",
                   {{"type", "string"},
                    {"enum", {"left", "right", "middle"}},
                    {"default", "left"},
                    {"description", "mouse button"}}},
                  {"count",
                   {{"type", "integer"},
                    {"minimum", 0},
                    {"description", "number of clicks (2 for a double click)"}}},
                  {"clicks",
                   {{"type", "integer"},
                    {"minimum", 0},
                    {"description", "number of clicks, used when count is absent"}}},
                  {"double", boolean_property(false,
                                              "a double click, when neither count nor clicks "
                                              "is given")}})),
             {"app"}),
         annotations(false, true, false)});
    list.push_back(
        {"computer_type", "tool", "Type text",
         "Enter text into the app's focused field, or into element first. In the background the "
         "text is inserted through accessibility, else typed as key events to the app alone.",
         object_schema(
             action_properties(
                 {{"text", string_property("the text to enter")},
                  {"element", element_property("the field to type into, from the latest state")},
                  {"clear",
                   boolean_property(false, "replace the field's text instead of inserting")},
                  {"submit", boolean_property(false, "press Return afterwards")},
                  {"via",
                   {{"type", "string"},
                    {"enum", {"keys"}},
                    {"description",
                     "\"keys\" types key events instead of inserting "
                     "through accessibility"}}}}),
             {"app", "text"}),
         annotations(false, true, false)});
    list.push_back(
        {"computer_key", "tool", "Press keys",
         "Press key combinations such as \"cmd+l\", \"return\" or \"cmd+shift+t\"; several are "
         "separated by spaces, as in \"cmd+a delete\". Modifiers: cmd, shift, ctrl, alt (opt), "
         "fn. In the background a command shortcut is carried out through the app's menu where "
         "possible. Shortcuts the system acts on (switching apps, Spotlight) are refused in the "
         "foreground: use computer_open_app to change apps.",
         object_schema(
             action_properties({{"keys", string_property("the key combinations, e.g. \"cmd+l\"")},
                                {"key", string_property("used when keys is absent")}}),
             {"app", "keys"}),
         annotations(false, true, false)});
    list.push_back(
        {"computer_scroll", "tool", "Scroll",
         "Scroll at an element or screenshot point of the latest state, by default at the centre "
         "of its window.",
         object_schema(
             action_properties(target_properties(
                 {{"direction",
                   {{"type", "string"},
                    {"enum", {"up", "down", "left", "right"}},
                    {"default", "down"},
                    {"description", "the direction to scroll"}}},
                  {"amount",
                   {{"type", "integer"}, {"default", 3}, {"description", "how many lines"}}}})),
             {"app"}),
         annotations(false, false, false)});
    Json end = object_schema({{"element", element_property("element number in the latest state")},
                              {"x", coordinate_property("x")},
                              {"y", coordinate_property("y")}});
    end["description"] =
        "an element ({\"element\": 4}) or a screenshot point ({\"x\": 120, \"y\": 300})";
    list.push_back(
        {"computer_drag", "tool", "Drag",
         "Drag with the real pointer from one element or screenshot point to another. Always runs "
         "in the foreground, so only when the person is not using the Mac.",
         object_schema(action_properties({{"from", end}, {"to", end}}), {"app", "from", "to"}),
         annotations(false, true, false)});
    list.push_back(
        {"computer_set_value", "tool", "Set a value",
         "Set the value of an element of the latest state directly through accessibility (a text "
         "field's text, a slider's number, a checkbox's state). When the value can't be set, "
         "click the element and use computer_type.",
         object_schema(
             action_properties(
                 {{"element", element_property("number [n] of the element in the latest state")},
                  {"value",
                   {{"type", {"string", "number", "boolean"}}, {"description", "the new value"}}}}),
             {"app", "element", "value"}),
         annotations(false, true, true)});
    list.push_back(
        {"computer_action", "tool", "Perform an accessibility action",
         "Perform an accessibility action on an element of the latest state, such as AXPress, "
         "AXShowMenu, AXIncrement, AXDecrement, AXConfirm or AXCancel. An unsupported action is "
         "refused with the list of those the element supports.",
         object_schema(
             action_properties(
                 {{"element", element_property("number [n] of the element in the latest state")},
                  {"action", string_property("the accessibility action, e.g. \"AXPress\"")}}),
             {"app", "element", "action"}),
         annotations(false, true, false)});
    list.push_back(
        {"computer_open_app", "tool", "Open an app",
         "Open an app by bundle_id, or bring it to the front when it runs, wait until it shows a "
         "window (up to about 10 s) and answer that window's state.",
         object_schema({{"bundle_id", string_property("the app's bundle identifier, e.g. "
                                                      "\"com.apple.TextEdit\"")},
                        {"screenshot", screenshot_property()},
                        {"max_elements", max_elements_property()}},
                       {"bundle_id"}),
         annotations(false, false, true)});
    list.push_back(
        {"computer_steps", "tool", "Run several steps",
         "Run 1 to 7 actions on one app in order and answer one fresh state at the end, with "
         "\"steps\" (what each completed step did) and, if the batch stopped early, "
         "\"step_error\" (why). Steps may be computer_click, computer_type, computer_key, "
         "computer_scroll, computer_set_value, computer_action, and computer_wait (args: ms, "
         "default 500, at most 10000). Each step acts on the batch's app.",
         object_schema(
             {{"app", app_property()},
              {"steps",
               {{"type", "array"},
                {"minItems", 1},
                {"maxItems", 7},
                {"description", "the steps, in order"},
                {"items", object_schema({{"tool",
                                          {{"type", "string"},
                                           {"enum",
                                            {"computer_click", "computer_type", "computer_key",
                                             "computer_scroll", "computer_set_value",
                                             "computer_action", "computer_wait"}}}},
                                         {"args",
                                          {{"type", "object"},
                                           {"description",
                                            "that tool's arguments; app is always the batch's; "
                                            "foreground defaults to the batch's"}}}},
                                        {"tool"})}}},
              {"state_id", state_id_property()},
              {"foreground", foreground_property()},
              {"screenshot", screenshot_property()},
              {"max_elements", max_elements_property()},
              {"window", window_property()}},
             {"app", "steps"}),
         annotations(false, true, false)});
    return list;
}

struct Catalog {
    std::vector<ToolSpec> tools;
    std::string list_result;
};

const Catalog& catalog() {
    static const Catalog built = [] {
        Catalog made;
        Json listed = Json::array();
        for (Entry& entry : entries()) {
            made.tools.push_back({entry.name, entry.op});
            listed.push_back({{"name", entry.name},
                              {"title", entry.title},
                              {"description", entry.description},
                              {"inputSchema", std::move(entry.schema)},
                              {"annotations", std::move(entry.hints)}});
        }
        made.list_result = common::to_json(Json{{"tools", std::move(listed)}});
        return made;
    }();
    return built;
}

}  // namespace

std::span<const ToolSpec> tool_catalog() {
    return catalog().tools;
}

const ToolSpec* find_tool(std::string_view name) {
    for (const ToolSpec& tool : catalog().tools) {
        if (tool.name == name) return &tool;
    }
    return nullptr;
}

const std::string& tools_list_result() {
    return catalog().list_result;
}

}  // namespace mcp
