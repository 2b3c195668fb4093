#include "loopback_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net_test {

LoopbackClient::LoopbackClient(int port)
    : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int connected = ::connect(socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    EXPECT_EQ(connected, 0) << "cannot connect to port " << port;
}

void LoopbackClient::send(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t sent = ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return;  // the server closed; the test's reads show it
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

bool LoopbackClient::read_some(std::chrono::steady_clock::time_point deadline) {
    if (closed_) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd waiting{socket_.get(), POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[65536];
    ssize_t got = ::recv(socket_.get(), buffer, sizeof buffer, 0);
    if (got <= 0) {
        closed_ = true;
        return false;
    }
    received.append(buffer, static_cast<std::size_t>(got));
    return true;
}

bool LoopbackClient::read_until(std::string_view text, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (received.find(text) == std::string::npos) {
        if (!read_some(deadline)) return false;
    }
    return true;
}

bool LoopbackClient::read_bytes(std::size_t count, std::chrono::steady_clock::time_point deadline) {
    while (received.size() < count) {
        if (!read_some(deadline)) return false;
    }
    return true;
}

bool LoopbackClient::read_to_close(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (read_some(deadline)) {
    }
    return closed_;
}

WebSocketClient::WebSocketClient(int port, std::string_view path, std::string_view extra_headers)
    : client_(port) {
    std::string request = "GET " + std::string(path) +
                          " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                          "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                          "Sec-WebSocket-Version: 13\r\n" +
                          std::string(extra_headers) + "\r\n";
    client_.send(request);
    opened_ = client_.read_until("\r\n\r\n") && client_.received.starts_with("HTTP/1.1 101");
    if (opened_) client_.received.erase(0, client_.received.find("\r\n\r\n") + 4);
}

void WebSocketClient::send_frame(int opcode, std::string_view payload, bool final) {
    std::string frame;
    frame += static_cast<char>((final ? 0x80 : 0) | opcode);
    std::uint64_t size = payload.size();
    if (size < 126) {
        frame += static_cast<char>(0x80 | size);
    } else if (size < 65536) {
        frame += static_cast<char>(0x80 | 126);
        for (int shift : {8, 0}) frame += static_cast<char>((size >> shift) & 0xff);
    } else {
        frame += static_cast<char>(0x80 | 127);
        for (int shift = 56; shift >= 0; shift -= 8)
            frame += static_cast<char>((size >> shift) & 0xff);
    }
    const unsigned char mask[4] = {0x12, 0x34, 0x56, 0x78};
    frame.append(reinterpret_cast<const char*>(mask), 4);
    for (std::size_t i = 0; i < payload.size(); ++i) {
        frame += static_cast<char>(payload[i] ^ mask[i % 4]);
    }
    client_.send(frame);
}

std::optional<Frame> WebSocketClient::next_frame(std::chrono::milliseconds timeout) {
    std::string& bytes = client_.received;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    auto have = [&](std::size_t count) { return client_.read_bytes(count, deadline); };
    if (!have(2)) return std::nullopt;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    Frame frame{byte(0) & 0x0f, (byte(0) & 0x80) != 0, {}};
    std::uint64_t size = byte(1) & 0x7f;
    std::size_t header = 2;
    if (size >= 126) {
        std::size_t extra = size == 126 ? 2 : 8;
        if (!have(2 + extra)) return std::nullopt;
        size = 0;
        for (std::size_t i = 0; i < extra; ++i) size = (size << 8) | byte(2 + i);
        header += extra;
    }
    if (!have(header + size)) return std::nullopt;
    frame.payload = bytes.substr(header, size);
    bytes.erase(0, header + size);
    return frame;
}

std::optional<Frame> WebSocketClient::receive(std::chrono::milliseconds timeout) {
    std::optional<Frame> message = next_frame(timeout);
    while (message && !message->final) {
        std::optional<Frame> more = next_frame(timeout);
        if (!more) return std::nullopt;
        message->payload += more->payload;
        message->final = more->final;
    }
    return message;
}

}  // namespace net_test
