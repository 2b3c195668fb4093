#include "sim/client/socket_connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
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

    bool alive() override {
        if (broken_) return false;
        pollfd p{fd_.get(), POLLRDHUP, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) broken_ = true;
        return !broken_;
    }

  private:
    Reply exchange(const std::string& line, std::uint64_t id, Seconds timeout, bool value_as_text) {
        Reply failed;
        if (!send_all(line)) {
            broken_ = true;
            return failed;
        }
        Clock::time_point deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
        bool first_wait = true;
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
            // A blocking receive bounded by the time left: waiting costs no processor time
            // while the desktop works on the call. The first wait of a call is bounded by
            // the whole timeout, which calls with the same timeout share.
            auto bound =
                std::max(first_wait ? std::chrono::ceil<std::chrono::milliseconds>(timeout) : left,
                         std::chrono::milliseconds(1));
            first_wait = false;
            if (!wait_at_most(bound)) {
                broken_ = true;
                return failed;
            }
            char chunk[65536];
            ssize_t n = ::recv(fd_.get(), chunk, sizeof chunk, 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                broken_ = true;
                return failed;
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Bounds the next blocking receive by `left`; the socket keeps the bound, so calls with
    // the same timeout set it once.
    bool wait_at_most(std::chrono::milliseconds left) {
        if (left == receive_timeout_) return true;
        timeval tv{static_cast<time_t>(left.count() / 1000),
                   static_cast<suseconds_t>(left.count() % 1000 * 1000)};
        if (::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) return false;
        receive_timeout_ = left;
        return true;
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
    std::chrono::milliseconds receive_timeout_{0};  // 0: none set, receives wait without end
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
