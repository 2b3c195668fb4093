// nivra-xdg-open -b DESKTOP_ENTRY_ID | nivra-xdg-open URL: the launcher of the Linux desktop,
// taking the arguments the helper gives the Mac's open.
//
// With -b it brings an application of that desktop entry that already runs with a window
// forward (activating its front window), as the Mac's open does; otherwise it starts the
// program of the entry's Exec line (field codes dropped) as a process of its own session,
// detached from the helper. An id that no XDG applications folder holds fails with a
// message on standard error and status 1. A URL is handed to
// xdg-open when there is one. `--version` or `--help` alone answer them.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/version.h"
#include "computer/ffi/bundle.h"
#include "platform/freedesktop/window_system.h"

namespace {

constexpr std::string_view kUsage =
    "usage: nivra-xdg-open -b DESKTOP_ENTRY_ID | nivra-xdg-open URL\n"
    "       nivra-xdg-open --version | --help\n";

int fail(const std::string& message) {
    std::fprintf(stderr, "open: %s\n", message.c_str());
    return 1;
}

std::string exec_line(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    bool main_group = false;
    while (std::getline(file, line)) {
        if (!line.empty() && line.front() == '[') main_group = line == "[Desktop Entry]";
        if (main_group && line.rfind("Exec=", 0) == 0) return line.substr(5);
    }
    return {};
}

// The words of an Exec line, without its field codes (%f, %U, ...).
std::vector<std::string> words_of(const std::string& exec) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else if (c == '%' && i + 1 < exec.size()) {
            if (exec[++i] == '%') word += '%';
            any = any || !word.empty();
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

// Starts `words` in a session of its own, reaped by init (the helper does not wait for it).
int start_detached(const std::vector<std::string>& words) {
    pid_t child = ::fork();
    if (child < 0) return fail("cannot start " + words.front());
    if (child == 0) {
        ::setsid();
        if (::fork() != 0) ::_exit(0);
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> argv;
        for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return 0;
}

// Activates the front window of a running process of the entry at `path`; false when no
// process of it shows a window.
bool activate_running(const std::string& path) {
    using namespace platform::linux_desktop;
    for (const DesktopWindow& window : desktop_windows()) {
        if (window.layer != 0 || window.pid <= 0) continue;
        if (computer::ffi::process_bundle_path(window.pid) != path) continue;
        return activate_desktop_window(window.id);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (auto answered = common::answer_version_or_help(argc, argv, "nivra-xdg-open", kUsage))
        return *answered;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && arguments[0] != "-b")
        return start_detached({"xdg-open", arguments[0]});
    if (arguments.size() != 2 || arguments[0] != "-b")
        return fail("usage: nivra-xdg-open -b DESKTOP_ENTRY_ID | nivra-xdg-open URL");
    const std::string& id = arguments[1];
    if (id.find('/') != std::string::npos)
        return fail("Unable to find application named '" + id + "'");
    const char* home = std::getenv("HOME");
    for (const std::string& folder : computer::ffi::installed_application_folders(
             home ? std::optional<std::string>(home) : std::nullopt)) {
        std::string path = folder + "/" + id + ".desktop";
        if (::access(path.c_str(), R_OK) != 0) continue;
        if (activate_running(path)) return 0;
        std::vector<std::string> words = words_of(exec_line(path));
        if (words.empty()) return fail(path + " has no Exec line");
        return start_detached(words);
    }
    return fail("Unable to find application named '" + id + "'");
}
