#include "platform/sim/desktop_events.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "common/file_descriptor.h"
#include "platform/sim/embedded_desktop.h"
#include "platform/sim/in_process_desktop.h"
#include "sim/client/socket_connection.h"

namespace platform::sim {

namespace {

using OnEvent = void (*)(const common::Json& event);

void listen_in_process(::sim::Desktop& desktop, OnEvent on_event) {
    desktop.add_event_sink(new_in_process_caller(), [on_event](const std::string& line) {
        if (auto parsed = common::parse_json(line)) on_event(*parsed);
    });
}

// Registers `fd` as this process's listener. The desktop has registered it once it answers;
// waiting for that keeps a click that follows at once from being missed. Whatever came after
// the answer; nothing when the desktop did not answer.
std::optional<std::string> register_listener(const common::FileDescriptor& fd) {
    std::string hello = "{\"id\":0,\"op\":\"listen\"}\n";
    if (::send(fd.get(), hello.data(), hello.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(hello.size()))
        return std::nullopt;
    std::string buffer;
    char chunk[4096];
    while (buffer.find('\n') == std::string::npos) {
        pollfd p{fd.get(), POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) return std::nullopt;
        ssize_t n = ::recv(fd.get(), chunk, sizeof chunk, 0);
        if (n <= 0) return std::nullopt;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    buffer.erase(0, buffer.find('\n') + 1);
    return buffer;
}

// Hands every event line received on `fd` to `on_event` until the desktop goes away.
void receive_events(common::FileDescriptor fd, OnEvent on_event, std::string buffer) {
    char chunk[4096];
    for (;;) {
        for (std::size_t nl; (nl = buffer.find('\n')) != std::string::npos;) {
            std::string line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            auto parsed = common::parse_json_bytes(line);
            if (parsed && parsed->is_object() && parsed->contains("event")) on_event(*parsed);
        }
        ssize_t n = ::recv(fd.get(), chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace

void listen_for_events(OnEvent on_event) {
    static std::once_flag once;
    std::call_once(once, [on_event] {
        if (::sim::Desktop* d = in_process_desktop()) return listen_in_process(*d, on_event);
        ensure_desktop();
        const char* path = std::getenv("KOV_SIM_SOCKET");
        common::FileDescriptor fd = ::sim::client::connect_socket(path ? path : "");
        if (!fd.valid()) return;
        std::optional<std::string> rest = register_listener(fd);
        if (!rest) return;
        std::thread(receive_events, std::move(fd), on_event, std::move(*rest)).detach();
    });
}

}  // namespace platform::sim
