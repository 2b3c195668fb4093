#include "common/owned_temporaries.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

namespace common {

namespace {

struct Registry {
    std::mutex mutex;
    std::set<std::string> paths;
};

// Never destroyed: the last threads use it until the process ends.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

void remove_all_of(std::set<std::string>& paths) {
    for (const std::string& path : paths) remove_tree(path);
    paths.clear();
}

[[noreturn]] void end_by_signal(int signal) {
    // The lock stays held: no thread makes another folder after this cleaning.
    Registry& r = registry();
    r.mutex.lock();
    remove_all_of(r.paths);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
    // The signal ends the process above; should it not, end as a shell reports it.
    ::_exit(128 + signal);
}

}  // namespace

Status make_owned_directory(const std::string& path, mode_t mode) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (::mkdir(path.c_str(), mode) != 0) return fail(Error::from_errno(errno));
    r.paths.insert(path);
    return {};
}

Result<std::string> make_owned_temporary_directory(std::string pattern) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (!::mkdtemp(pattern.data())) return fail(Error::from_errno(errno));
    r.paths.insert(pattern);
    return pattern;
}

void remove_owned_directory(const std::string& path) {
    remove_tree(path);
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.paths.erase(path);
}

void remove_owned_paths() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    remove_all_of(r.paths);
}

void end_on_stop_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            sigaddset(&signals, signal);
    }
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Waiting with sigwait on a thread of its own: the cleaning runs as ordinary code, not
    // in a signal handler.
    std::thread([signals] {
        int received = 0;
        while (::sigwait(&signals, &received) != 0) {
        }
        end_by_signal(received);
    }).detach();
}

bool process_has_ended(pid_t pid) {
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

void remove_tree(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return;
    // A tool still writing into the folder may add a file while it is being removed.
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
        if (::lstat(path.c_str(), &st) != 0) return;
    }
}

}  // namespace common
