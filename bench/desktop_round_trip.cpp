// The simulated desktop's cost as the helper sees it: accessibility round trips per second
// from one client, a 20 000-element tree walked with one multiple-attribute call per element,
// over the Unix socket and handed to a desktop in this process; and the resident memory of
// nivra-sim-desktop serving the default scene. Goals: at least 50 000 calls per second, the
// walk under 1 s, the desktop under 50 MB.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "computer/ffi/accessibility.h"
#include "computer/ffi/quartz.h"
#include "support/desktop_process.h"
#include "support/scenes.h"
#include "support/served_desktop.h"

namespace {

using namespace computer::ffi;
using common::Json;
using Clock = std::chrono::steady_clock;

// A window of 200 groups of 100 buttons: 20 201 elements with the window.
Json big_scene() {
    // The generated titles differ by number, while every button keeps the same frame and has no
    // children, so the buttons are the leaves of the walk.
    Json button = {{"role", "AXButton"}, {"title", "Button {n}"}, {"frame", {10, 10, 80, 20}}};
    Json group = {
        {"role", "AXGroup"},
        {"frame", {0, 0, 1600, 1000}},
        {"children", {{{"generate", {{"count", 100}, {"step", {0, 1}}, {"template", button}}}}}}};
    Json window = {{"id", 7},
                   {"title", "Big"},
                   {"frame", {0, 0, 1600, 1000}},
                   {"elements", {{{"generate", {{"count", 200}, {"template", group}}}}}}};
    // Pid 900 is the key the measurements use: attribute_calls and walk both open the application
    // element for 900, so the three places must change together.
    return {{"apps",
             {{{"name", "Big"},
               {"bundle_id", "com.example.big"},
               {"pid", 900},
               {"windows", {window}}}}}};
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Calls run one after another from a single thread, so the rate is the inverse of one call's
// latency. The label only names the output row; the caller must have chosen the route to the
// desktop beforehand.
void attribute_calls(const char* how) {
    Cf app = ax_application_element(900);
    ax_set_messaging_timeout(app.get(), kAxTimeoutSeconds);
    AxResult<Cf> window = ax_copy_attribute(app.get(), "AXFocusedWindow");
    if (!window) {
        std::printf("%s: no window (%d)\n", how, window.error());
        return;
    }
    constexpr int kCalls = 200000;
    auto start = Clock::now();
    int ok = 0;
    // Adds 1 for each call that returned a string. The rate below divides all 200000 calls by the
    // time, failed ones included, so it describes answered calls only when the printed count is
    // also 200000.
    for (int i = 0; i < kCalls; ++i) ok += copy_string_attr(window->get(), "AXTitle").has_value();
    double s = seconds_since(start);
    std::printf("%-12s attribute calls: %8.0f per second (%d answered)\n", how, kCalls / s, ok);
}

// Depth-first over an explicit stack, with one multiple-attribute call per element popped. Without
// a focused window it prints nothing.
void walk(const char* how) {
    Cf app = ax_application_element(900);
    AxResult<Cf> window = ax_copy_attribute(app.get(), "AXFocusedWindow");
    if (!window) return;
    // Replies are read by position in this list: counting from 0, AXChildren is 10, the index used
    // below. Inserting or removing a name before it means changing that index and the size check.
    Cf names = make_cf_string_array({"AXRole", "AXSubrole", "AXTitle", "AXDescription", "AXValue",
                                     "AXEnabled", "AXFocused", "AXSelected", "AXPosition", "AXSize",
                                     "AXChildren", "AXPlaceholderValue"});
    for (int round = 0; round < 3; ++round) {
        auto start = Clock::now();
        std::vector<Cf> stack{*window};
        std::size_t visited = 0;
        while (!stack.empty()) {
            Cf e = std::move(stack.back());
            stack.pop_back();
            AxResult<Cf> reply = ax_copy_attributes(e.get(), names.get());
            // Counted before the reply is checked, so an element that fails to answer is still a
            // visit, but its children are never reached and the total drops below 20201.
            ++visited;
            if (!reply) continue;
            std::vector<CfRef> values = cf_array_items(reply->get());
            if (values.size() < 11) continue;
            // The stack outlives this reply, which is released at the end of the iteration, so
            // each child needs a reference of its own.
            for (CfRef child : cf_array_items(values[10])) stack.push_back(Cf::retain(child));
        }
        std::printf("%-12s walk of %zu elements: %.3f s\n", how, visited, seconds_since(start));
    }
}

// Skips the six characters of "VmRSS:"; strtol then passes over the blanks and stops at the unit,
// so "VmRSS:   5120 kB" gives 5120. Returns -1 if the process is gone or the line is absent.
long resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// The desktop runs as a process of its own here, so its resident set excludes this program's
// memory.
void desktop_memory() {
    test_support::DesktopProcess desktop(test_support::default_scene());
    if (!desktop.ready()) {
        std::fprintf(stderr, "nivra-sim-desktop did not start: %s\n", desktop.err().c_str());
        return;
    }
    test_support::reach_desktop_at(desktop.socket());
    computer::ffi::copy_on_screen_windows();  // the desktop has answered a first call
    const pid_t child = desktop.pid();
    long before = resident_kb(child);
    // Walk the browser's whole web page once, as a capture would.
    Cf app = ax_application_element(540);
    // AXChildren is at index 5 of this shorter list, matching the at(5) below.
    Cf names = make_cf_string_array(
        {"AXRole", "AXTitle", "AXValue", "AXPosition", "AXSize", "AXChildren"});
    AxResult<Cf> window = ax_copy_attribute(app.get(), "AXFocusedWindow");
    std::size_t visited = 0;
    if (window) {
        std::vector<Cf> stack{*window};
        while (!stack.empty()) {
            Cf e = std::move(stack.back());
            stack.pop_back();
            ++visited;
            AxResult<Cf> reply = ax_copy_attributes(e.get(), names.get());
            if (!reply) continue;
            std::vector<CfRef> values = cf_array_items(reply->get());
            for (CfRef child : cf_array_items(values.at(5))) stack.push_back(Cf::retain(child));
        }
    }
    // The second reading happens while the desktop object is still in scope, so its process has
    // not been shut down yet.
    std::printf(
        "nivra-sim-desktop, default scene: %ld kB resident at start, %ld kB after walking %zu "
        "elements\n",
        before, resident_kb(child), visited);
}

}  // namespace

int main() {
    {
        // The block ends the served desktop before desktop_memory points this process at another
        // one.
        test_support::ServedDesktop desktop(test_support::built_from(big_scene()));
        if (!desktop.ready()) {
            std::fprintf(stderr, "%s\n", desktop.error().c_str());
            return 1;
        }
        attribute_calls("socket");
        walk("socket");
        // Same desktop and scene, only the route changes, so the gap between the two pairs of
        // figures is the socket's share.
        desktop.reach(test_support::Reach::in_process);
        attribute_calls("in-process");
        walk("in-process");
    }
    desktop_memory();
    return 0;
}
