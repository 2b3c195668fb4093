#include "platform/wayland/overlay_hold.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace platform::wayland {

namespace {

constexpr char kHide = 'h';
constexpr char kHidden = 'k';
// A tool that never finishes does not keep the panels away for longer.
constexpr int kLongestHoldMs = 10000;

socklen_t address_of(pid_t pid, sockaddr_un& address) {
    const std::string name = "nivra-overlay-" + std::to_string(pid);
    address = {};
    address.sun_family = AF_UNIX;
    // Abstract: the first byte of the path is zero, and no file is left behind.
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

bool same_user(int fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

void serve_one(int fd, const std::function<void()>& hide, const std::function<void()>& show) {
    char byte = 0;
    if (!same_user(fd) || ::read(fd, &byte, 1) != 1 || byte != kHide) return;
    hide();
    if (::write(fd, &kHidden, 1) == 1) {
        pollfd wait{fd, POLLIN, 0};
        ::poll(&wait, 1, kLongestHoldMs);
    }
    show();
}

}  // namespace

void serve_overlay_holds(std::function<void()> hide, std::function<void()> show) {
    static std::once_flag once;
    std::call_once(once, [&] {
        common::FileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address;
        const socklen_t size = address_of(::getpid(), address);
        if (!listener.valid() ||
            ::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener.get(), 4) != 0)
            return;
        std::thread([fd = std::move(listener), hide = std::move(hide),
                     show = std::move(show)]() mutable {
            for (;;) {
                common::FileDescriptor client(::accept4(fd.get(), nullptr, nullptr, SOCK_CLOEXEC));
                if (!client.valid()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    continue;
                }
                serve_one(client.get(), hide, show);
            }
        }).detach();
    });
}

common::FileDescriptor hold_overlay_hidden(pid_t helper) {
    common::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address;
    const socklen_t size = address_of(helper, address);
    if (!fd.valid() || ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), size) != 0)
        return {};
    char answer = 0;
    if (::write(fd.get(), &kHide, 1) != 1 || ::read(fd.get(), &answer, 1) != 1 || answer != kHidden)
        return {};
    return fd;
}

}  // namespace platform::wayland
