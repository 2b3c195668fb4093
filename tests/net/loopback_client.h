// A bare TCP client of the loopback server for its tests: the exact bytes a client sends and
// the server's bytes as they arrive, so a test sees what is written when (an event before
// its stream ends), and a minimal WebSocket client on top (masked frames out, frames in).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/file_descriptor.h"

namespace net_test {

class LoopbackClient {
  public:
    // Connects to 127.0.0.1:`port`; fails the test when it cannot.
    explicit LoopbackClient(int port);

    void send(std::string_view bytes);
    // Reads until what was received contains `text` (true) or `timeout` passes or the server
    // closes (false). Everything received so far is in `received`.
    bool read_until(std::string_view text,
                    std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Reads until `received` holds at least `count` bytes (true) or `deadline` passes.
    bool read_bytes(std::size_t count, std::chrono::steady_clock::time_point deadline);
    // Reads until the server closes the connection (true) or `timeout` passes.
    bool read_to_close(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    std::string received;

  private:
    // Waits for bytes up to `deadline`: false on timeout or close.
    bool read_some(std::chrono::steady_clock::time_point deadline);

    common::FileDescriptor socket_;
    bool closed_ = false;
};

struct Frame {
    int opcode = 0;  // 1 text, 2 binary, 8 close
    bool final = true;
    std::string payload;
};

// A WebSocket opened on `path` with `extra_headers` (each ending in "\r\n"). `opened` says
// whether the server switched protocols.
class WebSocketClient {
  public:
    WebSocketClient(int port, std::string_view path, std::string_view extra_headers = "");

    bool opened() const { return opened_; }
    // One frame, masked as a client must; `final` false starts or continues a fragmented
    // message (send continuations with opcode 0).
    void send_frame(int opcode, std::string_view payload, bool final = true);
    // The next whole message (fragments joined), or none within `timeout`.
    std::optional<Frame> receive(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    LoopbackClient& connection() { return client_; }

  private:
    std::optional<Frame> next_frame(std::chrono::milliseconds timeout);

    LoopbackClient client_;
    bool opened_ = false;
};

}  // namespace net_test
