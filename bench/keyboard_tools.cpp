// The background tools' own cost beside the platform calls they make, over the desktop's Unix
// socket: the menu-shortcut search over a menu bar of 3 000 elements, a background
// accessibility click, and typing by key events. Each is timed (median of many runs) beside a
// replay of exactly the platform calls it made, which the desktop counts per op. Goals: the
// search makes only the reads it is built on (the menu bar, then per element its command
// character, its modifiers when it has one, and its children) and costs at most 10 % on top
// of their own time; the click costs at most 2 ms of its own beyond its calls; typing, with
// the person's Stop asked of the registry before every character, at most 20 µs a character
// beyond its two posts. Exits 1 when a goal is missed.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/clock.h"
#include "computer/ffi/accessibility.h"
#include "computer/ffi/quartz.h"
#include "computer/keys/parse.h"
#include "computer/mac/get_state.h"
#include "computer/mac/menu_shortcut.h"
#include "computer/mac/tool_execution.h"
#include "computer/ui/stop_registry.h"
#include "platform/sim/in_process_desktop.h"
#include "sim/client/call.h"
#include "sim/desktop.h"
#include "sim/scene.h"
#include "sim/socket_server.h"

namespace {

using namespace computer;
using common::Json;
using Clock = std::chrono::steady_clock;
using Counts = std::map<std::string, std::uint64_t>;

constexpr pid_t kEditor = 901;
constexpr int kMenuItems = 2994;  // with the bar, the application menu and File: 3 000

// An editor with one button and a File menu of items that all carry a shortcut the search
// does not look for, so that it reads everything it may.
Json scene() {
    Json item = {{"title", "Item {n}"}, {"shortcut", "cmd+shift+k"}};
    Json window = {
        {"id", 9},
        {"title", "Draft"},
        {"frame", {100, 100, 800, 600}},
        {"elements", {{{"role", "AXButton"}, {"title", "Save"}, {"frame", {140, 140, 80, 24}}}}}};
    Json file = {{"title", "File"},
                 {"items", {{{"generate", {{"count", kMenuItems}, {"template", item}}}}}}};
    return {{"front", "com.example.editor"},
            {"apps",
             {{{"name", "Editor"},
               {"bundle_id", "com.example.editor"},
               {"pid", kEditor},
               {"windows", {window}},
               {"menu_bar", {file}}}}}};
}

// The desktop's counts since the last call, without the counting call itself.
Counts take_counts() {
    sim::client::Reply reply = sim::client::call(Json{{"op", "calls"}, {"reset", true}});
    Counts out;
    if (!reply.ok() || !reply.value.is_object()) return out;
    for (const auto& [op, n] : reply.value.items())
        if (op != "calls") out[op] = n.get<std::uint64_t>();
    return out;
}

std::string describe(const Counts& counts) {
    std::string out;
    for (const auto& [op, n] : counts)
        out += (out.empty() ? "" : ", ") + op + " " + std::to_string(n);
    return out.empty() ? "none" : out;
}

double elapsed_ms(const std::function<void()>& run) {
    auto start = Clock::now();
    run();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The medians of `a` and `b` over `runs` runs each, taken in turns so that a change in the
// machine's load falls on both alike.
std::pair<double, double> medians_ms(int runs, const std::function<void()>& a,
                                     const std::function<void()>& b) {
    std::vector<double> ta, tb;
    for (int i = 0; i < runs; ++i) {
        ta.push_back(elapsed_ms(a));
        tb.push_back(elapsed_ms(b));
    }
    std::sort(ta.begin(), ta.end());
    std::sort(tb.begin(), tb.end());
    return {ta[ta.size() / 2], tb[tb.size() / 2]};
}

// One platform read, to replay.
struct Read {
    ffi::Cf element;
    const char* attribute;  // a literal
};

// The reads the search is built on, walked the same way: the menu bar, then per element its
// command character, its modifiers when it has one, and its children, for 3 000 elements.
std::vector<Read> search_reads() {
    std::vector<Read> reads;
    ffi::Cf app = ffi::ax_application_element(kEditor);
    ffi::ax_set_messaging_timeout(app.get(), ffi::kAxTimeoutSeconds);
    reads.push_back({app, "AXMenuBar"});
    ffi::AxResult<ffi::Cf> bar = ffi::ax_copy_attribute(app.get(), "AXMenuBar");
    if (!bar) return reads;
    std::vector<ffi::Cf> stack{*bar};
    for (std::uint64_t popped = 0; !stack.empty() && popped < mac::kMenuSearchMaxElements;
         ++popped) {
        ffi::Cf e = std::move(stack.back());
        stack.pop_back();
        reads.push_back({e, "AXMenuItemCmdChar"});
        std::optional<std::string> ch = ffi::copy_string_attr(e.get(), "AXMenuItemCmdChar");
        if (ch && !ch->empty()) reads.push_back({e, "AXMenuItemCmdModifiers"});
        reads.push_back({e, "AXChildren"});
        ffi::AxResult<ffi::Cf> children = ffi::ax_copy_attribute(e.get(), "AXChildren");
        if (!children) continue;
        std::vector<ffi::CfRef> items = ffi::cf_array_items(children->get());
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            stack.push_back(ffi::Cf::retain(*it));
    }
    return reads;
}

bool menu_search() {
    const std::vector<keys::Combo> combo = *keys::parse("cmd+y");
    take_counts();
    if (mac::press_menu_shortcut(kEditor, combo[0])) return false;
    const Counts made = take_counts();
    std::vector<Read> reads = search_reads();
    take_counts();
    const Counts wanted = {{"ax.get", reads.size()}};

    constexpr int kRuns = 21;
    const auto [search, replay] = medians_ms(
        kRuns, [&] { (void)mac::press_menu_shortcut(kEditor, combo[0]); },
        [&] {
            for (const Read& r : reads) (void)ffi::ax_copy_attribute(r.element.get(), r.attribute);
        });
    take_counts();
    const double extra = (search - replay) / replay * 100.0;
    const bool calls_ok = made == wanted;
    const bool time_ok = extra <= 10.0;
    std::printf("menu search, %llu elements: calls %s (the reads it is built on: %s) %s\n",
                static_cast<unsigned long long>(mac::kMenuSearchMaxElements),
                describe(made).c_str(), describe(wanted).c_str(), calls_ok ? "ok" : "MISSED");
    std::printf("  median %.2f ms, its calls alone %.2f ms: %+.1f %% (goal ≤ 10 %%) %s\n", search,
                replay, extra, time_ok ? "ok" : "MISSED");
    return calls_ok && time_ok;
}

bool background_click() {
    mac::StateStore store;
    const mac::AppInfo editor{
        .name = "Editor", .bundle_id = "com.example.editor", .aliases = {}, .pid = kEditor};
    const mac::TargetContext context{"bench", editor};
    mac::GetStateRequest request;
    request.screenshot = false;
    if (!mac::get_state(store, context, request)) return false;
    const mac::State* state = mac::lookup_state(store, context);
    std::uint64_t save = 0;
    for (std::size_t i = 0; i < state->elems.size(); ++i)
        if (ffi::copy_string_attr(state->elems[i].element.get(), "AXTitle") == "Save") save = i + 1;
    common::ManualClock clock;
    mac::InputState input;
    const mac::ToolCall call{.store = store,
                             .context = context,
                             .guard = [] { return common::Status(); },
                             .activate = [](const mac::AppInfo&, ffi::CfRef) {},
                             .input = {clock, input}};
    const Json args = {{"element", save}};

    take_counts();
    common::Result<std::string> done = mac::execute_tool(call, "computer_click", args);
    const Counts made = take_counts();
    if (!done || *done != "performed AXPress on") {
        std::printf("background click: %s\n", done ? done->c_str() : done.error().render().c_str());
        return false;
    }
    const ffi::CfRef button = state->elems[save - 1].element.get();
    auto replay_calls = [&] {
        (void)ffi::ax_is_trusted(false);
        (void)ffi::ax_copy_action_names(button);
        (void)ffi::ax_perform_action(button, "AXPress");
    };
    replay_calls();
    const Counts replayed = take_counts();

    constexpr int kRuns = 501;
    const auto [tool, calls] = medians_ms(
        kRuns, [&] { (void)mac::execute_tool(call, "computer_click", args); }, replay_calls);
    take_counts();
    const double own = tool - calls;
    const bool calls_ok = made == replayed;
    const bool time_ok = own <= 2.0;
    std::printf("background accessibility click: calls %s (replayed: %s) %s\n",
                describe(made).c_str(), describe(replayed).c_str(), calls_ok ? "ok" : "MISSED");
    std::printf("  median %.3f ms, its calls alone %.3f ms: %.3f ms of its own (goal ≤ 2 ms) %s\n",
                tool, calls, own, time_ok ? "ok" : "MISSED");
    return calls_ok && time_ok;
}

// Typing by key events in the background, per character: its two posts to the process and
// what the tool adds to them (the loop, the Unicode text of the events, the person's Stop
// asked before each character).
bool typing_by_key_events(const std::string& home) {
    ui::StopRegistry stops(common::real_clock(), [home] { return home; });
    mac::StateStore store;
    const mac::AppInfo editor{
        .name = "Editor", .bundle_id = "com.example.editor", .aliases = {}, .pid = kEditor};
    const mac::TargetContext context{"bench", editor};
    common::ManualClock clock;
    mac::InputState input;
    const mac::ToolCall call{.store = store,
                             .context = context,
                             .guard = [] { return common::Status(); },
                             .activate = [](const mac::AppInfo&, ffi::CfRef) {},
                             .input = {clock, input},
                             .stopped = [&] { return stops.is_stopped("bench", "turn"); }};
    constexpr std::size_t kCharacters = 400;
    std::string text;
    for (std::size_t i = 0; i < kCharacters / 4; ++i) text += "ab\xC3\xA9\xF0\x9F\x98\x80";
    const Json args = {{"text", text}, {"via", "keys"}};

    take_counts();
    common::Result<std::string> done = mac::execute_tool(call, "computer_type", args);
    const Counts made = take_counts();
    if (!done || *done != "typed " + std::to_string(kCharacters) + " characters as key events") {
        std::printf("typing: %s\n", done ? done->c_str() : done.error().render().c_str());
        return false;
    }
    // The same posts, made ready beforehand.
    std::vector<ffi::Cf> events;
    ffi::Cf source = ffi::event_source_new();
    for (std::size_t i = 0; i < kCharacters; ++i)
        for (bool down : {true, false}) events.push_back(ffi::key_event_new(source.get(), 0, down));
    auto replay_posts = [&] {
        (void)ffi::ax_is_trusted(false);
        for (const ffi::Cf& event : events) ffi::post_event_to_pid(kEditor, event.get());
    };
    replay_posts();
    const Counts replayed = take_counts();

    constexpr int kRuns = 21;
    const auto [tool, posts] = medians_ms(
        kRuns, [&] { (void)mac::execute_tool(call, "computer_type", args); }, replay_posts);
    take_counts();
    const double per_character = tool / kCharacters * 1000.0;
    const double posts_per_character = posts / kCharacters * 1000.0;
    const double own = per_character - posts_per_character;
    const bool calls_ok = made == replayed;
    const bool time_ok = own <= 20.0;
    std::printf("typing %zu characters by key events: calls %s (replayed: %s) %s\n", kCharacters,
                describe(made).c_str(), describe(replayed).c_str(), calls_ok ? "ok" : "MISSED");
    std::printf(
        "  median %.1f µs a character, its posts alone %.1f µs: %.1f µs of its own (goal ≤ 20 µs) "
        "%s\n",
        per_character, posts_per_character, own, time_ok ? "ok" : "MISSED");
    return calls_ok && time_ok;
}

}  // namespace

int main() {
    std::string folder = std::filesystem::temp_directory_path() / "nivra-bench-XXXXXX";
    if (!::mkdtemp(folder.data())) return 1;
    std::filesystem::create_directories(folder + "/root");
    auto model = sim::build_scene(scene(), folder + "/root");
    if (!model) {
        std::fprintf(stderr, "%s\n", model.error().render().c_str());
        return 1;
    }
    sim::Desktop desktop(std::move(*model));
    auto server = sim::SocketServer::start(desktop, folder + "/bench.sock");
    if (!server) return 1;
    ::setenv("KOV_SIM_SOCKET", (*server)->path().c_str(), 1);
    platform::sim::use_in_process_desktop(nullptr);
    const bool search_ok = menu_search();
    const bool click_ok = background_click();
    const bool typing_ok = typing_by_key_events(folder + "/home");
    server->reset();
    std::filesystem::remove_all(folder);
    return search_ok && click_ok && typing_ok ? 0 : 1;
}
