// The stdio transport of MCP: newline-delimited JSON-RPC messages on standard input and
// output. Only the sink writes to standard output, one whole line at a time.
#pragma once

#include <atomic>
#include <mutex>
#include <string_view>

#include "mcp/server.h"

namespace mcp {

// Writes each line and a "\n" to a descriptor, whole, under a lock. After a failed write
// (the client closed its end) every later write fails at once.
class DescriptorSink final : public MessageSink {
  public:
    explicit DescriptorSink(int fd) : fd_(fd) {}
    bool write_line(std::string_view line) override;
    bool closed() const { return closed_; }

  private:
    int fd_;
    std::mutex mutex_;
    std::atomic<bool> closed_ = false;
};

// Hands every line of `input_fd` to the server until the input ends or the sink is closed.
void serve_lines(int input_fd, Server& server, const DescriptorSink& sink);

}  // namespace mcp
