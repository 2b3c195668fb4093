// What the table of tools (tools/tool_table.h) says about one tool: its name, how the helper
// carries out a call of it, whether a step batch may use it, its activity label, what its
// on-screen outline frames, and what the MCP server offers for it (title, description,
// arguments and hints).
//
// Rows are facts, not code: the helper's dispatcher maps a row to the function that runs it,
// the labels, the batches and the MCP catalog each read the facts they need. Every type here
// is a literal type, so the table is a compile-time constant that any thread may read.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tools {

// How the helper's "tool" operation carries out a call of the tool.
enum class Runs {
    // Not a tool of the "tool" operation: a helper operation of its own (`operation`).
    operation,
    // Opens an application, which need not be running yet.
    open_app,
    // Captures the state of a running application's window.
    get_state,
    // Acts on a running application through tool execution; answered with a fresh state.
    action,
    // A batch of steps against one running application.
    steps,
    // A pause; only as a step of a batch.
    wait,
};

// How the activity label of a call reads. `words` come first; the rules that quote or
// append something use `alone` in their place when there is nothing to show and `alone` is
// given, and otherwise quote nothing ("Using “”").
enum class LabelRule {
    // No label: the overlay shows its head text alone.
    none,
    // `words`, as they are.
    fixed,
    // `words` and the addressed element's text, quoted.
    element,
    // `words` and the typed text, shortened and quoted. A text typed into a secret field is
    // never shown: such a call is labelled as one without text.
    typed_text,
    // `words` and the key combinations, as the call gives them.
    keys,
};

struct LabelWords {
    std::string_view english;
    std::string_view chinese;
};

struct Label {
    LabelRule rule = LabelRule::none;
    LabelWords words = {};
    LabelWords alone = {};
};

// What is outlined on screen before the tool acts.
enum class Outline {
    none,
    // The element, or the x/y point, of its arguments.
    target,
    // The element, or the x/y point, of its "from" argument.
    from,
};

// The arguments several tools share, as a set of bits; tools/tool_table.h holds their
// schemas. `target` is the three of an aimed tool: element, x and y.
enum class Shared : std::uint32_t {
    none = 0,
    app = 1u << 0,
    state_id = 1u << 1,
    return_state = 1u << 2,
    screenshot = 1u << 3,
    max_elements = 1u << 4,
    window = 1u << 5,
    foreground = 1u << 6,
    target = 1u << 7,
};

constexpr Shared operator|(Shared a, Shared b) {
    return static_cast<Shared>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

// Whether the set `set` holds every argument of `part`.
constexpr bool holds(Shared set, Shared part) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(part)) ==
           static_cast<std::uint32_t>(part);
}

// The MCP hints of a tool. A read-only tool is idempotent and destroys nothing, whatever
// its other hints say. `open_world`: what the tool does reaches beyond this Mac's screen
// (a click or a key can send a message, buy, publish or delete in the app's world).
struct Hints {
    bool read_only = false;
    bool destructive = false;
    bool idempotent = false;
    bool open_world = false;
};

// What the MCP server offers for the tool.
struct McpEntry {
    std::string_view title;
    std::string_view description;
    Shared shared = Shared::none;
    // The schemas of its own arguments, a JSON object by argument name; `{"$ref": NAME}`
    // stands for the schema part NAME of the table.
    std::string_view arguments = "{}";
    // The names of the required arguments, separated by spaces.
    std::string_view required = "";
    Hints hints = {};
};

struct ToolRow {
    std::string_view name;
    Runs runs;
    // The helper operation of a tool that `Runs::operation`.
    std::string_view operation = "";
    // Whether a step of `computer_steps` may be this tool.
    bool step = false;
    Label label = {};
    Outline outline = Outline::none;
    // None: the tool is not offered on its own over MCP.
    std::optional<McpEntry> mcp = std::nullopt;
    // For a step tool that is not offered on its own: the schemas of its arguments as a
    // step, a JSON object by argument name.
    std::string_view step_arguments = "{}";
};

// The helper operation an MCP call of the tool is sent as.
constexpr std::string_view helper_operation(const ToolRow& row) {
    return row.runs == Runs::operation ? row.operation : "tool";
}

// Whether the tool's arguments include a `state_id`, which the helper checks before acting.
constexpr bool takes_state_id(const ToolRow& row) {
    return row.mcp && holds(row.mcp->shared, Shared::state_id);
}

}  // namespace tools
