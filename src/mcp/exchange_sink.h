// Where one MCP session's answers go over HTTP: each to the POST that asked for it.
//
// The transport registers each POST's request ids (and progress tokens) before it hands the
// body to the server; the server's lines come back through `write_line` from any thread. A
// response (or a batch's array of responses) answers the POST whose request it names: as
// one JSON body, or as the last event of the POST's event stream when a notification for
// that request came first (a progress notification names its request by its token); the
// stream then ends. A line that names no waiting POST has no one to go to and is dropped.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/server.h"
#include "net/exchange.h"
#include "net/http_message.h"

namespace mcp {

struct ExpectedAnswer {
    std::vector<std::string> id_keys;          // rpc::RequestId::key() of each request
    std::vector<std::string> progress_tokens;  // as JSON text
    std::vector<net::Header> headers;          // for the answer (a new session's id)
    // The 2026-07-28 era answers some errors with an HTTP status of their own.
    bool error_statuses = false;
};

class ExchangeSink final : public MessageSink {
  public:
    void expect(ExpectedAnswer expected, std::shared_ptr<net::Exchange> exchange);
    bool write_line(std::string_view line) override;

  private:
    struct Waiting {
        ExpectedAnswer expected;
        std::shared_ptr<net::Exchange> exchange;
        bool streaming = false;
    };

    void answer(Waiting& waiting, std::string_view line, int status);
    void forget(const Waiting& waiting);

    std::mutex mutex_;  // guards the maps and every Waiting
    std::map<std::string, std::shared_ptr<Waiting>> by_id_;
    std::map<std::string, std::shared_ptr<Waiting>> by_token_;
};

// The HTTP status of a 2026-07-28 error answer with `code`: 400 for an unsupported revision,
// missing request metadata or mismatched headers, 404 for an unknown method, else 200.
int status_of_error(int code);

}  // namespace mcp
