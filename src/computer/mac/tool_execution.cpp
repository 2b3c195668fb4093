/*
 * Maps a tool's name to its function through a table checked at compile time, and wraps each run
 * in the checks common to the tools. `execute_tool` asks for the accessibility permission, builds
 * the `ToolRun`, calls the function and then looks at the thread's timeout count, so a timeout the
 * tool itself passed over still fails the call. The other functions with external linkage are
 * small steps the tools share.
 */
#include "computer/mac/tool_execution.h"

#include <utility>

#include "common/json.h"
#include "computer/ffi/accessibility.h"
#include "computer/ffi/wording.h"
#include "computer/mac/tool_args.h"
#include "computer/mac/tool_run.h"
#include "tools/tool_table.h"

namespace computer::mac {

namespace {

using ToolFunction = common::Result<std::string> (*)(const ToolRun&);

struct NamedTool {
    std::string_view name;
    ToolFunction run;
};

constexpr NamedTool kTools[] = {
    {"computer_click", computer_click},         {"computer_scroll", computer_scroll},
    {"computer_drag", computer_drag},           {"computer_action", computer_action},
    {"computer_set_value", computer_set_value}, {"computer_key", computer_key},
    {"computer_type", computer_type},
};

// The result points into the static table, so it stays valid; null means the name has no runner.
constexpr const NamedTool* runner_of(std::string_view tool) {
    for (const NamedTool& named : kTools)
        if (named.name == tool) return &named;
    return nullptr;
}

// The checks compare names, not pointers: the sanitizers' instrumentation makes a compared
// pointer into a table no constant expression.
constexpr bool has_runner(std::string_view tool) {
    for (const NamedTool& named : kTools)
        if (named.name == tool) return true;
    return false;
}

// A name missing from the table counts as no action, so a misspelt runner breaks the build instead
// of sitting there unreachable.
constexpr bool is_action_row(std::string_view tool) {
    for (const tools::ToolRow& row : tools::kToolTable)
        if (row.name == tool) return row.runs == tools::Runs::action;
    return false;
}

// Every action tool of the table has its runner here, and every runner is one of them.
constexpr bool runners_match_the_table() {
    // Both directions are needed: this loop finds a row whose kind and runner disagree, the next
    // one a runner whose name has no row at all.
    for (const tools::ToolRow& row : tools::kToolTable)
        if ((row.runs == tools::Runs::action) != has_runner(row.name)) return false;
    for (const NamedTool& named : kTools)
        if (!is_action_row(named.name)) return false;
    return true;
}
static_assert(runners_match_the_table(),
              "each action tool of tools/tool_table.h needs its runner in kTools, and only they");

// Having no captured state is not an error here; activation then gets a null window.
ffi::Cf captured_window(const ToolCall& call) {
    const State* state = lookup_state(call.store, call.context);
    return state != nullptr ? state->window : ffi::Cf();
}

}  // namespace

common::Status ToolRun::bring_to_front() const {
    TRY(call.guard());
    call.activate(call.context.app, window.get());
    return {};
}

ffi::Cf application_element(pid_t pid) {
    ffi::Cf app = ffi::ax_application_element(pid);
    ffi::ax_set_messaging_timeout(app.get(), ffi::kAxTimeoutSeconds);
    return app;
}

bool is_settable(ffi::CfRef element, std::string_view attribute) {
    ffi::AxResult<bool> settable = ffi::ax_is_attribute_settable(element, attribute);
    return settable && *settable;
}

common::Result<std::string> execute_tool(const ToolCall& call, std::string_view tool,
                                         const common::Json& args) {
    if (!ffi::ax_is_trusted(false)) {
        return common::fail(std::string(ffi::accessibility_missing_text()));
    }
    const ToolRun run{.call = call,
                      .args = args,
                      .foreground = tool_bool(args, "foreground").value_or(false),
                      .window = captured_window(call)};
    if (const NamedTool* named = runner_of(tool)) {
        // Taken before the run and compared after it: if the count goes from 4 to 5 meanwhile, the
        // tool's own result, even a success, is replaced by the cannot-complete error. What the
        // tool had already done is not undone.
        const std::uint64_t timeouts = ffi::ax_timeouts_on_this_thread();
        common::Result<std::string> done = named->run(run);
        if (ffi::ax_timeouts_on_this_thread() != timeouts)
            return common::fail(ffi::ax_error_message(ffi::kAxErrorCannotComplete));
        return done;
    }
    return common::fail("unknown computer tool `" + std::string(tool) + "`");
}

}  // namespace computer::mac
