// nivra-sim-desktop --scene FILE [--socket PATH] [--root DIR] | --version | --help
//
// Serves the simulated desktop of a scene on a Unix socket until interrupted. Prints
// "KOV_SIM_SOCKET={path}" once it serves, so a shell can hand the socket to the helper.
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

namespace {

constexpr std::string_view kUsage =
    "usage: nivra-sim-desktop --scene FILE [--socket PATH] [--root DIR]\n"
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
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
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
    std::printf("KOV_SIM_SOCKET=%s\n", (*server)->path().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stop_signals, &received);
    server->reset();
    desktop->reset();
    cleanup();
    return 0;
}
