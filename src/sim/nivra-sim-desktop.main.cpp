// nivra-sim-desktop --scene FILE [--socket PATH] [--root DIR] [--view] | --version | --help
//
// Serves the simulated desktop of a scene on a Unix socket until interrupted. Prints
// "KOV_SIM_SOCKET={path}" once it serves, so a shell can hand the socket to the helper.
// With --view it also serves the live view (sim/view/live_view.h) on a free loopback port,
// or the one KOV_SIM_VIEW names, and prints its URL on standard error.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/version.h"
#include "sim/desktop.h"
#include "sim/socket_server.h"
#include "sim/view/live_view.h"

namespace {

constexpr std::string_view kUsage =
    "usage: nivra-sim-desktop --scene FILE [--socket PATH] [--root DIR] [--view]\n"
    "       nivra-sim-desktop --version | --help\n";

int usage() {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (auto answered = common::answer_version_or_help(argc, argv, "nivra-sim-desktop", kUsage))
        return *answered;
    std::string scene, socket_path, root;
    bool view = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--view") {
            view = true;
            continue;
        }
        if (i + 1 >= argc) return usage();
        if (arg == "--scene")
            scene = argv[++i];
        else if (arg == "--socket")
            socket_path = argv[++i];
        else if (arg == "--root")
            root = argv[++i];
        else
            return usage();
    }
    if (scene.empty()) return usage();

    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::string made_folder;
    if (root.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/nivra-sim-desktop-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("nivra-sim-desktop: temporary folder");
            return 1;
        }
        made_folder = pattern;
        root = made_folder + "/root";
    }
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    auto cleanup = [&] {
        if (!made_folder.empty()) std::filesystem::remove_all(made_folder, ec);
    };

    auto desktop = sim::Desktop::from_scene(scene, std::filesystem::absolute(root).string());
    if (!desktop) {
        std::fprintf(stderr, "nivra-sim-desktop: %s\n", desktop.error().render().c_str());
        cleanup();
        return 1;
    }
    if (socket_path.empty()) {
        const char* env = std::getenv("KOV_SIM_SOCKET");
        socket_path =
            env && *env ? env : (made_folder.empty() ? root : made_folder) + "/desktop.sock";
    }
    auto server = sim::SocketServer::start(**desktop, socket_path);
    if (!server) {
        std::fprintf(stderr, "nivra-sim-desktop: %s\n", server.error().render().c_str());
        cleanup();
        return 1;
    }
    std::unique_ptr<sim::LiveView> live_view;
    if (view) {
        auto port = sim::view_port_setting(std::getenv("KOV_SIM_VIEW"));
        auto started =
            port ? sim::LiveView::start(**desktop, port->value_or(0))
                 : common::Result<std::unique_ptr<sim::LiveView>>(std::unexpected(port.error()));
        if (!started) {
            std::fprintf(stderr, "nivra-sim-desktop: the live view: %s\n",
                         started.error().render().c_str());
            server->reset();
            cleanup();
            return 1;
        }
        live_view = std::move(*started);
        std::fprintf(stderr, "nivra-sim-desktop: live view at %s\n", live_view->url().c_str());
    }
    std::printf("KOV_SIM_SOCKET=%s\n", (*server)->path().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stop_signals, &received);
    live_view.reset();
    server->reset();
    desktop->reset();
    cleanup();
    return 0;
}
