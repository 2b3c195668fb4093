#include "sim/client/socket_connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

namespace sim::client {

namespace {

using common::Json;
using Clock = std::chrono::steady_clock;

class SocketConnection final : public Connection {
  public:
    explicit SocketConnection(common::FileDescriptor fd) : fd_(std::move(fd)) {}

    Reply round_trip(Json& request, Seconds timeout) override {
        std::uint64_t id = next_id_++;
        request["id"] = id;
        std::string line = common::to_json(request);
        line.push_back('\n');
        return exchange(line, id, timeout, false);
    }

    Reply round_trip_members(const std::string& members, Seconds timeout,
                             bool value_as_text) override {
        std::uint64_t id = next_id_++;
        std::string line = "{\"id\":";
        line += std::to_string(id);
        line += ',';
        line += members;
        line += "}\n";
        return exchange(line, id, timeout, value_as_text);
    }

    bool broken() const override { return broken_; }

  private:
    Reply exchange(const std::string& line, std::uint64_t id, Seconds timeout, bool value_as_text) {
        Reply failed;
        if (!send_all(line)) {
            broken_ = true;
            return failed;
        }
        Clock::time_point deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
        for (;;) {
            // Answers of earlier calls that timed out are passed over.
            while (std::optional<std::string_view> line = next_line()) {
                if (std::optional<Reply> r = reply_in_line(*line, id, value_as_text)) return *r;
            }
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                Reply r;
                r.kind = Reply::Kind::timeout;
                return r;
            }
            // Most answers come within microseconds: look for them briefly before sleeping,
            // which saves the wake-up latency of both sides on every call.
            char chunk[65536];
            ssize_t n = spin_receive(chunk, sizeof chunk);
            if (n < 0 && errno == EAGAIN) {
                pollfd p{fd_.get(), POLLIN, 0};
                int ready =
                    ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count() + 1, 1 << 30)));
                if (ready < 0 && errno == EINTR) continue;
                if (ready <= 0) continue;
                n = ::recv(fd_.get(), chunk, sizeof chunk, 0);
            }
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                broken_ = true;
                return failed;
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // A non-blocking receive repeated for up to 200 µs; EAGAIN when nothing came.
    ssize_t spin_receive(char* into, std::size_t size) {
        Clock::time_point until = Clock::now() + std::chrono::microseconds(200);
        for (;;) {
            ssize_t n = ::recv(fd_.get(), into, size, MSG_DONTWAIT);
            if (n >= 0 || (errno != EAGAIN && errno != EINTR)) return n;
            if (Clock::now() >= until) {
                errno = EAGAIN;
                return -1;
            }
        }
    }

    bool send_all(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // The next complete line received; valid until the buffer next changes.
    std::optional<std::string_view> next_line() {
        std::size_t nl = buffer_.find('\n', scanned_);
        if (nl == std::string::npos) {
            if (scanned_ > 0) {
                buffer_.erase(0, scanned_);
                scanned_ = 0;
            }
            return std::nullopt;
        }
        std::string_view line(buffer_.data() + scanned_, nl - scanned_);
        scanned_ = nl + 1;
        return line;
    }

    common::FileDescriptor fd_;
    std::string buffer_;
    std::size_t scanned_ = 0;
    std::uint64_t next_id_ = 1;
    bool broken_ = false;
};

}  // namespace

common::FileDescriptor connect_socket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return {};
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    common::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) return {};
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return {};
    return fd;
}

std::unique_ptr<Connection> open_socket_connection(const std::string& path) {
    common::FileDescriptor fd = connect_socket(path);
    if (!fd.valid()) return nullptr;
    return std::make_unique<SocketConnection>(std::move(fd));
}

}  // namespace sim::client
