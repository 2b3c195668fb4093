#include "computer/step_batch.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "computer/mac/input_stop.h"
#include "computer/mac/tool_args.h"
#include "tools/tool_table.h"

namespace computer {

namespace {

using std::chrono::milliseconds;

constexpr std::size_t kMaxSteps = 7;

constexpr milliseconds kBetweenSteps{100};
constexpr milliseconds kLaterHighlightPause{100};
constexpr milliseconds kWaitSlice{100};

// The tools a step may be, in the table's order.
std::string step_tool_list() {
    std::string out;
    for (const tools::ToolRow& row : tools::kToolTable) {
        if (!row.step) continue;
        if (!out.empty()) out += ", ";
        out += row.name;
    }
    return out;
}

bool is_step_tool(const common::Json& tool) {
    if (!tool.is_string()) return false;
    const tools::ToolRow* row = tools::find_tool(tool.get<std::string>());
    return row && row->step;
}

bool is_wait(std::string_view tool) {
    const tools::ToolRow* row = tools::find_tool(tool);
    return row && row->runs == tools::Runs::wait;
}

// What one step runs with: a copy of its own arguments with the batch's `foreground`
// (unless it sets its own) and the batch's application in place of any "app" it names.
common::Json step_arguments(const Step& step, const ToolFlow& flow) {
    common::Json args = step.args.is_null() ? common::Json::object() : step.args;
    if (!args.contains("foreground"))
        if (const std::optional<bool> foreground = arg_bool(flow.request.args, "foreground"))
            args["foreground"] = *foreground;
    args["app"] = flow.target.app.bundle_id;
    return args;
}

std::string stop_reason(std::size_t k) {
    return "step " + std::to_string(k) + ": " + std::string(mac::kStoppedByUser);
}

// The batch so far: the result texts of the steps that completed, and why it ended early.
struct Progress {
    std::vector<std::string> results;
    std::optional<std::string> stop;
};

// A wait step; a Stop between its slices ends the batch.
void run_wait(const ToolFlow& flow, const common::Json& args, std::size_t k, Progress& progress) {
    const std::uint64_t ms = std::min(mac::tool_count(args, "ms").value_or(tools::kWaitDefaultMs),
                                      tools::kWaitLongestMs);
    milliseconds left{static_cast<milliseconds::rep>(ms)};
    while (left.count() > 0) {
        if (flow.stopped()) {
            progress.stop = stop_reason(k);
            return;
        }
        const milliseconds slice = std::min(left, kWaitSlice);
        flow.clock.sleep_for(slice);
        left -= slice;
    }
    progress.results.push_back("waited " + std::to_string(ms) + "ms");
}

void run_step(const ToolFlow& flow, const Step& step, std::size_t k, std::size_t n,
              Progress& progress) {
    const common::Json args = step_arguments(step, flow);
    flow.tell_overlay(step.tool, args, std::to_string(k) + "/" + std::to_string(n) + " ");
    if (is_wait(step.tool)) return run_wait(flow, args, k, progress);
    common::Result<std::string> done =
        flow.run_action(step.tool, args, k == 1 ? kHighlightPause : kLaterHighlightPause);
    if (done) {
        progress.results.push_back(std::move(*done));
        return;
    }
    // A Stop that ended the step's typing or keys ends the batch as a Stop between steps
    // does, with what the step sent.
    if (const std::optional<std::string> sent = mac::sent_before_stop(done.error())) {
        progress.stop = mac::with_what_was_sent(stop_reason(k), *sent);
        return;
    }
    progress.stop = "step " + std::to_string(k) + " (" + step.tool + "): " + done.error().render();
}

}  // namespace

common::Result<std::vector<Step>> read_steps(const common::Json& args) {
    const common::Json* steps = mac::tool_member(args, "steps");
    const std::size_t count = steps && steps->is_array() ? steps->size() : 0;
    if (count == 0 || count > kMaxSteps) return common::fail("`steps` takes 1 to 7 actions");
    std::vector<Step> out;
    for (std::size_t i = 0; i < count; ++i) {
        const common::Json& step = (*steps)[i];
        const std::string number = "step " + std::to_string(i + 1);
        const common::Json* tool = mac::tool_member(step, "tool");
        if (!tool || !is_step_tool(*tool))
            return common::fail(number + ": `tool` must be one of " + step_tool_list());
        const common::Json* step_args = mac::tool_member(step, "args");
        // A step's arguments take the batch's application, so they must be an object.
        if (step_args && !step_args->is_object() && !step_args->is_null())
            return common::fail(number + ": `args` must be an object");
        out.push_back({tool->get<std::string>(), step_args ? *step_args : common::Json()});
    }
    return out;
}

common::Result<common::Json> run_steps(const ToolFlow& flow) {
    const std::vector<Step> steps = TRY(read_steps(flow.request.args));
    if (auto stale = flow.stale_state(
            "The state changed since that state_id; no step was run. Here is the current "
            "state: choose again."))
        return std::move(*stale);
    Progress progress;
    for (std::size_t k = 1; k <= steps.size() && !progress.stop; ++k) {
        if (flow.stopped()) {
            progress.stop = stop_reason(k);
            break;
        }
        if (k > 1) flow.clock.sleep_for(kBetweenSteps);
        run_step(flow, steps[k - 1], k, steps.size(), progress);
    }
    flow.clock.sleep_for(kSettlePause);
    common::Json state = TRY(flow.fresh_state());
    state["steps"] = progress.results;
    if (progress.stop) state["step_error"] = *progress.stop;
    return state;
}

}  // namespace computer
