#include "platform/sim/embedded_desktop.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>

#include "common/owned_temporaries.h"
#include "platform/sim/in_process_desktop.h"
#include "sim/desktop.h"
#include "sim/socket_server.h"
#include "sim/view/live_view.h"

namespace platform::sim {

namespace {

std::string temp_dir() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

struct Failure {
    std::mutex mutex;
    std::optional<std::string> reason;
};

Failure& failure() {
    static Failure* f = new Failure;
    return *f;
}

// The first reason recorded stays.
void record_failure(std::string reason) {
    Failure& f = failure();
    std::lock_guard lock(f.mutex);
    if (!f.reason) f.reason = std::move(reason);
}

// Removes the folders of embedded desktops whose process has ended.
void remove_stale_folders(const std::string& parent) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(parent, ec)) {
        std::string name = entry.path().filename().string();
        if (!name.starts_with("nivra-sim-")) continue;
        std::string rest = name.substr(10);
        std::size_t dash = rest.find('-');
        if (dash == std::string::npos) continue;
        long pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
        if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0 || st.st_uid != ::getuid()) continue;
        std::filesystem::remove_all(entry.path(), ec);
    }
}

}  // namespace

namespace {

// KOV_SIM_VIEW asks for the live view, so a person can watch and steer the embedded
// desktop from a browser; its URL goes to standard error. A view that cannot start leaves
// the desktop as it is.
void start_live_view(::sim::Desktop& desktop) {
    auto port = ::sim::view_port_setting(std::getenv("KOV_SIM_VIEW"));
    if (!port || !*port) {
        if (!port) std::fprintf(stderr, "nivra: %s\n", port.error().render().c_str());
        return;
    }
    auto view = ::sim::LiveView::start(desktop, **port);
    if (!view) {
        std::fprintf(stderr, "nivra: the live view could not start: %s\n",
                     view.error().render().c_str());
        return;
    }
    static ::sim::LiveView* kept_view = view->release();
    std::fprintf(stderr, "nivra: the desktop's live view: %s\n", kept_view->url().c_str());
}

}  // namespace

void start_embedded_desktop() {
    std::string parent = temp_dir();
    remove_stale_folders(parent);
    std::string pattern = parent + "/nivra-sim-" + std::to_string(::getpid()) + "-XXXXXX";
    // Recorded as this process's, so that it goes when the process ends.
    common::Result<std::string> made = common::make_owned_temporary_directory(pattern);
    if (!made) {
        std::string why = made.error().context("the temporary folder " + parent).render();
        std::fprintf(stderr, "nivra: the simulated desktop could not start: %s\n", why.c_str());
        record_failure(std::move(why));
        return;
    }
    std::string folder = *made;
    std::string root = folder + "/root";
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    const char* scene = std::getenv("KOV_SIM_SCENE");
    // The root was made just now, for this desktop alone.
    auto desktop = scene && *scene
                       ? ::sim::Desktop::from_scene(scene, root, ::sim::RootFolder::fresh)
                       : ::sim::Desktop::from_default_scene(root, ::sim::RootFolder::fresh);
    if (!desktop) {
        std::fprintf(stderr, "nivra: the simulated desktop could not start: %s\n",
                     desktop.error().render().c_str());
        record_failure(desktop.error().render());
        return;
    }
    auto server = ::sim::SocketServer::start(**desktop, folder + "/desktop.sock");
    if (!server) {
        std::fprintf(stderr, "nivra: the simulated desktop could not start: %s\n",
                     server.error().render().c_str());
        record_failure(server.error().render());
        return;
    }
    // Both live until the process ends; they are never destroyed, since this process's own
    // calls and its children's connections are served up to the last moment.
    static ::sim::Desktop* kept_desktop = desktop->release();
    static ::sim::SocketServer* kept_server = server->release();
    ::setenv("KOV_SIM_SOCKET", kept_server->path().c_str(), 1);
    // This process's calls need no socket: they go to the desktop directly, as a call on
    // the socket would, without the hand-over to a serving thread and back.
    use_in_process_desktop(kept_desktop);
    start_live_view(*kept_desktop);
}

std::optional<std::string> embedded_desktop_failure() {
    Failure& f = failure();
    std::lock_guard lock(f.mutex);
    return f.reason;
}

void ensure_desktop() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char* path = std::getenv("KOV_SIM_SOCKET");
        if (path && *path) return;
        start_embedded_desktop();
    });
}

}  // namespace platform::sim
