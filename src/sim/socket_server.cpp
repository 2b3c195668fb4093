#include "sim/socket_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "common/file_descriptor.h"

namespace sim {

namespace {

constexpr std::size_t kMaxLine = 64u << 20;

bool send_all(int fd, std::string_view bytes, bool wait) {
    while (!bytes.empty()) {
        ssize_t n =
            ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | (wait ? 0 : MSG_DONTWAIT));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

struct SocketServer::State {
    Desktop* desktop = nullptr;
    std::string path;
    common::FileDescriptor listener;
    int wake_pipe[2] = {-1, -1};
    std::thread acceptor;
    std::mutex mutex;
    std::condition_variable all_done;
    std::map<std::uint64_t, int> open;  // connection -> fd
    std::uint64_t next_connection = 1;
    bool stopping = false;
    std::weak_ptr<State> self;  // connection threads keep the state alive until they end

    void serve(int fd, Caller caller);
    void accept_loop();
};

void SocketServer::State::serve(int fd, Caller caller) {
    auto write_mutex = std::make_shared<std::mutex>();
    desktop->client_connected(caller);
    std::string buffer;
    char chunk[65536];
    bool open_for_reading = true;
    while (open_for_reading) {
        // A blocking read: the thread sleeps until the client's next call comes.
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        buffer.append(chunk, static_cast<std::size_t>(n));
        std::size_t start = 0;
        for (std::size_t nl; (nl = buffer.find('\n', start)) != std::string::npos; start = nl + 1) {
            std::string_view line(buffer.data() + start, nl - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
            std::optional<std::string> answer;
            if (line.find("\"listen\"") != std::string_view::npos &&
                line.find("\"op\"") != std::string_view::npos) {
                auto parsed = common::parse_json(line);
                if (parsed && parsed->is_object() && parsed->value("op", "") == "listen") {
                    desktop->add_event_sink(caller, [fd, write_mutex](const std::string& event) {
                        std::lock_guard lock(*write_mutex);
                        send_all(fd, event + "\n", false);
                    });
                    answer = common::to_json(Json{{"id", parsed->value("id", Json())}, {"v", 0}});
                }
            }
            if (!answer) answer = desktop->handle_line(line, caller);
            if (answer) {
                answer->push_back('\n');
                std::lock_guard lock(*write_mutex);
                if (!send_all(fd, *answer, true)) open_for_reading = false;
            }
        }
        buffer.erase(0, start);
        if (buffer.size() > kMaxLine) {
            std::lock_guard lock(*write_mutex);
            send_all(fd, "{\"error\":\"bad request: line too long\",\"id\":null}\n", true);
            break;
        }
    }
    desktop->client_gone(caller);
    std::lock_guard lock(mutex);
    ::close(fd);
    open.erase(caller.connection);
    if (open.empty()) all_done.notify_all();
}

void SocketServer::State::accept_loop() {
    for (;;) {
        pollfd fds[2] = {{listener.get(), POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        int fd = ::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ucred cred{};
        socklen_t len = sizeof cred;
        ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len);
        std::lock_guard lock(mutex);
        if (stopping) {
            ::close(fd);
            return;
        }
        Caller caller{cred.pid, next_connection++};
        open[caller.connection] = fd;
        std::thread([keep = self.lock(), fd, caller] { keep->serve(fd, caller); }).detach();
    }
}

common::Result<std::unique_ptr<SocketServer>> SocketServer::start(Desktop& desktop,
                                                                  const std::string& path) {
    auto state = std::make_shared<State>();
    state->desktop = &desktop;
    state->path = path;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return common::fail(common::Error(path, "the socket path is too long"));
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    state->listener = common::FileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!state->listener.valid()) return common::fail(common::Error::with_errno("socket", errno));
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(path.c_str());
    if (::bind(state->listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return common::fail(common::Error::with_errno(path, errno));
    if (::listen(state->listener.get(), 64) != 0)
        return common::fail(common::Error::with_errno(path, errno));
    if (::pipe2(state->wake_pipe, O_CLOEXEC) != 0)
        return common::fail(common::Error::with_errno("pipe", errno));
    state->self = state;
    State* raw = state.get();
    state->acceptor = std::thread([raw] { raw->accept_loop(); });
    return std::unique_ptr<SocketServer>(new SocketServer(std::move(state)));
}

SocketServer::SocketServer(std::shared_ptr<State> state) : state_(std::move(state)) {}

SocketServer::~SocketServer() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    char byte = 1;
    (void)!::write(state_->wake_pipe[1], &byte, 1);
    state_->acceptor.join();
    std::unique_lock lock(state_->mutex);
    for (auto& [connection, fd] : state_->open) ::shutdown(fd, SHUT_RDWR);
    state_->all_done.wait(lock, [&] { return state_->open.empty(); });
    lock.unlock();
    ::close(state_->wake_pipe[0]);
    ::close(state_->wake_pipe[1]);
    ::unlink(state_->path.c_str());
}

const std::string& SocketServer::path() const {
    return state_->path;
}

}  // namespace sim
