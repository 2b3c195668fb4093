// The simulated desktop's cost as the helper sees it: accessibility round trips per second
// from one client, a 20 000-element tree walked with one multiple-attribute call per element,
// over the Unix socket and handed to a desktop in this process; and the resident memory of
// nivra-sim-desktop serving the default scene. Goals: at least 50 000 calls per second, the
// walk under 1 s, the desktop under 50 MB.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "computer/ffi/accessibility.h"
#include "platform/sim/in_process_desktop.h"
#include "sim/client/call.h"
#include "sim/desktop.h"
#include "sim/scene.h"
#include "sim/socket_server.h"

namespace {

using namespace computer::ffi;
using common::Json;
using Clock = std::chrono::steady_clock;

// A window of 200 groups of 100 buttons: 20 201 elements with the window.
Json big_scene() {
    Json button = {{"role", "AXButton"}, {"title", "Button {n}"}, {"frame", {10, 10, 80, 20}}};
    Json group = {
        {"role", "AXGroup"},
        {"frame", {0, 0, 1600, 1000}},
        {"children", {{{"generate", {{"count", 100}, {"step", {0, 1}}, {"template", button}}}}}}};
    Json window = {{"id", 7},
                   {"title", "Big"},
                   {"frame", {0, 0, 1600, 1000}},
                   {"elements", {{{"generate", {{"count", 200}, {"template", group}}}}}}};
    return {{"apps",
             {{{"name", "Big"},
               {"bundle_id", "com.example.big"},
               {"pid", 900},
               {"windows", {window}}}}}};
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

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
    for (int i = 0; i < kCalls; ++i) ok += copy_string_attr(window->get(), "AXTitle").has_value();
    double s = seconds_since(start);
    std::printf("%-12s attribute calls: %8.0f per second (%d answered)\n", how, kCalls / s, ok);
}

void walk(const char* how) {
    Cf app = ax_application_element(900);
    AxResult<Cf> window = ax_copy_attribute(app.get(), "AXFocusedWindow");
    if (!window) return;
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
            ++visited;
            if (!reply) continue;
            std::vector<CfRef> values = cf_array_items(reply->get());
            if (values.size() < 11) continue;
            for (CfRef child : cf_array_items(values[10])) stack.push_back(Cf::retain(child));
        }
        std::printf("%-12s walk of %zu elements: %.3f s\n", how, visited, seconds_since(start));
    }
}

long resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

void desktop_memory(const std::string& folder) {
    std::string socket = folder + "/default.sock";
    std::string program = NIVRA_BIN_DIR;
    program += "/nivra-sim-desktop";
    std::string scene = NIVRA_SOURCE_DIR;
    scene += "/sim/scenes/default.json";
    pid_t child = ::fork();
    if (child == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execl(program.c_str(), program.c_str(), "--scene", scene.c_str(), "--socket",
                socket.c_str(), "--root", (folder + "/default-root").c_str(), nullptr);
        ::_exit(127);
    }
    ::setenv("KOV_SIM_SOCKET", socket.c_str(), 1);
    platform::sim::use_in_process_desktop(nullptr);
    sim::client::Reply up;
    for (int i = 0; i < 100 && !up.ok(); ++i) {
        ::usleep(20000);
        up = sim::client::call(Json{{"op", "windows"}});
    }
    long before = resident_kb(child);
    // Walk the browser's whole web page once, as a capture would.
    Cf app = ax_application_element(540);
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
    std::printf(
        "nivra-sim-desktop, default scene: %ld kB resident at start, %ld kB after walking %zu "
        "elements\n",
        before, resident_kb(child), visited);
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
}

}  // namespace

int main() {
    std::string folder = std::filesystem::temp_directory_path() / "nivra-bench-XXXXXX";
    if (!::mkdtemp(folder.data())) return 1;
    std::filesystem::create_directories(folder + "/root");
    auto model = sim::build_scene(big_scene(), folder + "/root");
    if (!model) {
        std::fprintf(stderr, "%s\n", model.error().render().c_str());
        return 1;
    }
    sim::Desktop desktop(std::move(*model));
    auto server = sim::SocketServer::start(desktop, folder + "/bench.sock");
    if (!server) return 1;
    ::setenv("KOV_SIM_SOCKET", (*server)->path().c_str(), 1);
    platform::sim::use_in_process_desktop(nullptr);
    attribute_calls("socket");
    walk("socket");
    platform::sim::use_in_process_desktop(&desktop);
    attribute_calls("in-process");
    walk("in-process");
    platform::sim::use_in_process_desktop(nullptr);
    server->reset();
    desktop_memory(folder);
    std::filesystem::remove_all(folder);
    return 0;
}
