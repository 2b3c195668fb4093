#include "platform/wayland/sway_ipc.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/file_descriptor.h"
#include "common/json.h"

namespace platform::wayland {

namespace {

using common::Json;

constexpr char kMagic[] = "i3-ipc";
constexpr std::size_t kHeader = 6 + 4 + 4;
enum MessageType : std::uint32_t { kRunCommand = 0, kSubscribe = 2, kGetOutputs = 3, kGetTree = 4 };

common::Result<common::FileDescriptor> connect_socket() {
    std::optional<std::string> path = sway_socket_path();
    if (!path) return common::fail("no sway IPC socket (SWAYSOCK is not set)");
    common::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) return common::fail(common::Error::with_errno("cannot make a socket", errno));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path->size() >= sizeof(address.sun_path))
        return common::fail("the sway IPC socket's path is too long");
    std::memcpy(address.sun_path, path->c_str(), path->size() + 1);
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        return common::fail(common::Error::with_errno("cannot reach sway at " + *path, errno));
    return fd;
}

common::Status read_exactly(int fd, char* into, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::read(fd, into, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return common::fail("sway closed its IPC socket");
        into += n;
        size -= std::size_t(n);
    }
    return {};
}

common::Status send(int fd, MessageType type, std::string_view payload) {
    std::string message(kMagic, 6);
    const std::uint32_t header[2] = {static_cast<std::uint32_t>(payload.size()), type};
    message.append(reinterpret_cast<const char*>(header), sizeof(header));
    message.append(payload);
    return common::write_all(fd, message);
}

// The next message on `fd`, an answer or an event.
common::Result<Json> receive(int fd) {
    char head[kHeader];
    TRY(read_exactly(fd, head, kHeader));
    if (std::memcmp(head, kMagic, 6) != 0) return common::fail("sway answered garbage");
    std::uint32_t length = 0;
    std::memcpy(&length, head + 6, 4);
    std::string body(length, '\0');
    TRY(read_exactly(fd, body.data(), length));
    Json answer = Json::parse(body, nullptr, false);
    if (answer.is_discarded()) return common::fail("sway's answer is not JSON");
    return answer;
}

common::Result<Json> call(MessageType type, std::string_view payload) {
    common::FileDescriptor fd = TRY(connect_socket());
    TRY(send(fd.get(), type, payload));
    return receive(fd.get());
}

computer::ffi::Rect rect_of(const Json& rect) {
    return {rect.value("x", 0.0), rect.value("y", 0.0), rect.value("width", 0.0),
            rect.value("height", 0.0)};
}

SwayWindow window_of(const Json& node, bool floating) {
    SwayWindow w;
    w.id = node.value("id", 0u);
    w.pid = node.value("pid", 0);
    const Json& app_id = node.contains("app_id") ? node["app_id"] : Json();
    if (app_id.is_string()) {
        w.app_id = app_id.get<std::string>();
    } else if (node.contains("window_properties")) {
        w.app_id = node["window_properties"].value("class", "");
    }
    if (node.contains("name") && node["name"].is_string()) w.title = node["name"];
    const computer::ffi::Rect outer = rect_of(node.value("rect", Json::object()));
    const computer::ffi::Rect inner = rect_of(node.value("window_rect", Json::object()));
    w.content = {outer.x + inner.x, outer.y + inner.y, inner.width, inner.height};
    w.focused = node.value("focused", false);
    w.floating = floating;
    return w;
}

// Every view under `node`, in tree order.
void collect(const Json& node, bool floating, std::vector<SwayWindow>& out) {
    if (node.contains("pid") && node.value("visible", true))
        out.push_back(window_of(node, floating));
    for (const char* key : {"nodes", "floating_nodes"}) {
        if (!node.contains(key)) continue;
        for (const Json& child : node[key])
            collect(child, floating || std::strcmp(key, "floating_nodes") == 0, out);
    }
}

}  // namespace

std::optional<std::string> sway_socket_path() {
    const char* path = std::getenv("SWAYSOCK");
    if (!path || !*path) return std::nullopt;
    return std::string(path);
}

std::vector<SwayWindow> windows_of_tree(const Json& tree) {
    std::vector<SwayWindow> all;
    for (const Json& output : tree.value("nodes", Json::array())) {
        const std::string current = output.value("current_workspace", "");
        for (const Json& workspace : output.value("nodes", Json::array())) {
            if (workspace.value("type", "") != "workspace" ||
                workspace.value("name", "") != current)
                continue;
            collect(workspace, false, all);
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const SwayWindow& a, const SwayWindow& b) {
        if (a.floating != b.floating) return a.floating;
        return a.focused && !b.focused;
    });
    return all;
}

common::Result<std::vector<SwayWindow>> sway_windows() {
    Json tree = TRY(call(kGetTree, ""));
    return windows_of_tree(tree);
}

common::Result<std::vector<SwayOutput>> sway_outputs() {
    Json outputs = TRY(call(kGetOutputs, ""));
    std::vector<SwayOutput> out;
    for (const Json& o : outputs) {
        if (!o.value("active", false)) continue;
        out.push_back(
            {o.value("name", ""), rect_of(o.value("rect", Json::object())), o.value("scale", 1.0)});
    }
    return out;
}

void watch_sway_changes(const std::function<void()>& changed) {
    auto fd = connect_socket();
    if (!fd || !send(fd->get(), kSubscribe, R"(["window","workspace"])")) return;
    auto answer = receive(fd->get());
    if (!answer || !answer->value("success", false)) return;
    while (receive(fd->get())) changed();
}

common::Status sway_command(const std::string& command) {
    Json answer = TRY(call(kRunCommand, command));
    for (const Json& result : answer) {
        if (!result.value("success", false))
            return common::fail("sway refused \"" + command + "\": " + result.value("error", ""));
    }
    return {};
}

}  // namespace platform::wayland
