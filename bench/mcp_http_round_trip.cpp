// What Streamable HTTP adds to a call over standard input and output: the round trip of a
// tools/call of computer_list_apps through `nivra-mcp --http` (one kept-alive connection,
// the bearer token, a JSON answer) against the same call through nivra-mcp on its pipes, in
// both eras, all on the embedded default desktop. The four are measured in turns, one
// request at a time, so that all see the same machine; medians and 90th percentiles are
// printed.
//
//   build/bench/bench_mcp_http_round_trip [rounds]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/file_descriptor.h"
#include "round_trip.h"

namespace {

using bench_support::micros;
using bench_support::Peer;
using bench_support::percentile;

// One kept-alive HTTP/1.1 connection to nivra-mcp --http. It reads exactly what the server
// writes for these requests: a head, then a body of the head's Content-Length.
class HttpPeer {
  public:
    HttpPeer(int port, std::string token) : token_(std::move(token)) {
        socket_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            std::fprintf(stderr, "cannot connect to port %d\n", port);
            std::exit(1);
        }
        int on = 1;
        ::setsockopt(socket_.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }

    // POSTs `body` with `headers` (each ending in "\r\n"); the answer's head and body.
    std::string ask(const std::string& body, const std::string& headers = "") {
        std::string request =
            "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token_ +
            "\r\nContent-Type: application/json\r\nAccept: application/json, "
            "text/event-stream\r\n" +
            headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        if (!common::write_all(socket_.get(), request)) std::exit(1);
        std::size_t head_end;
        while ((head_end = buffer_.find("\r\n\r\n")) == std::string::npos) read_more();
        std::size_t at = buffer_.find("content-length: ");
        if (at == std::string::npos || at > head_end) std::exit(1);
        std::size_t length = std::stoul(buffer_.substr(at + 16));
        while (buffer_.size() < head_end + 4 + length) read_more();
        std::string answer = buffer_.substr(0, head_end + 4 + length);
        buffer_.erase(0, head_end + 4 + length);
        return answer;
    }

  private:
    void read_more() {
        char chunk[65536];
        ssize_t got = ::read(socket_.get(), chunk, sizeof chunk);
        if (got <= 0) {
            std::fprintf(stderr, "the server closed the connection\n");
            std::exit(1);
        }
        buffer_.append(chunk, static_cast<std::size_t>(got));
    }

    common::FileDescriptor socket_;
    std::string token_;
    std::string buffer_;
};

// nivra-mcp --http on a free port: waits for the address it prints.
struct HttpServer {
    common::ChildProcess process;
    int port = 0;
};

HttpServer start_http(const std::string& bin, const std::string& errors) {
    auto started =
        common::ChildProcess::start(common::ChildSetup{.path = bin + "/nivra-mcp",
                                                       .arguments = {"--http", "0"},
                                                       .input = common::ChildStream::null(),
                                                       .error = common::ChildStream::file(errors)});
    if (!started) std::exit(1);
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(errors);
        for (std::string line; std::getline(in, line);) {
            auto at = line.rfind(':');
            if (line.starts_with("nivra-mcp: serving MCP at ") && at != std::string::npos) {
                return {std::move(*started), std::stoi(line.substr(at + 1))};
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::fprintf(stderr, "nivra-mcp --http did not start\n");
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
    const std::string bin = NIVRA_BIN_DIR;
    char home[] = "/tmp/nivra-bench-mcp-http-XXXXXX";
    if (::mkdtemp(home) == nullptr) return 1;
    ::setenv("KOV_HOME", home, 1);
    ::unsetenv("KOV_SIM_SOCKET");

    const std::string initialize =
        R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":)"
        R"("2025-11-25","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})";
    const std::string meta =
        R"("_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28",)"
        R"("io.modelcontextprotocol/clientCapabilities":{},)"
        R"("io.modelcontextprotocol/clientInfo":{"name":"bench","version":"1"}})";
    const std::string call = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":)"
                             R"({"name":"computer_list_apps","arguments":{})";
    const std::string legacy_call = call + "}}";
    const std::string stateless_call = call + "," + meta + "}}";
    const std::string stateless_headers =
        "MCP-Protocol-Version: 2026-07-28\r\nMcp-Method: tools/call\r\nMcp-Name: "
        "computer_list_apps\r\n";

    Peer stdio_legacy({bin + "/nivra-mcp"});
    stdio_legacy.ask(initialize);
    Peer stdio_stateless({bin + "/nivra-mcp"});
    HttpServer server = start_http(bin, std::string(home) + "/server.err");
    std::ifstream token_file(std::string(home) + "/mcp-token");
    std::string token;
    std::getline(token_file, token);
    HttpPeer http_legacy(server.port, token);
    std::string answer = http_legacy.ask(initialize);
    auto at = answer.find("mcp-session-id: ");
    if (at == std::string::npos) return 1;
    const std::string session =
        "Mcp-Session-Id: " + answer.substr(at + 16, answer.find('\r', at) - at - 16) + "\r\n";
    HttpPeer http_stateless(server.port, token);

    auto round = [&](std::vector<double>* times) {
        auto time = [&](std::vector<double>* into, auto&& ask) {
            double us = micros(ask);
            if (times != nullptr) into->push_back(us);
        };
        time(&times[0], [&] { stdio_legacy.ask(legacy_call); });
        time(&times[1], [&] { http_legacy.ask(legacy_call, session); });
        time(&times[2], [&] { stdio_stateless.ask(stateless_call); });
        time(&times[3], [&] { http_stateless.ask(stateless_call, stateless_headers); });
    };
    for (int i = 0; i < 200; ++i) round(nullptr);  // warm up all, and their desktops
    std::vector<double> times[4];
    for (int i = 0; i < rounds; ++i) round(times);

    std::printf("computer_list_apps round trip over %d rounds (microseconds)\n", rounds);
    const char* names[] = {
        "2025-11-25, stdio:", "2025-11-25, HTTP:", "2026-07-28, stdio:", "2026-07-28, HTTP:"};
    for (int i = 0; i < 4; ++i) {
        std::printf("  %-20s median %8.1f   p90 %8.1f\n", names[i], percentile(times[i], 0.5),
                    percentile(times[i], 0.9));
    }
    for (int era = 0; era < 2; ++era) {
        std::printf("  HTTP over stdio, %s: %+.1f at the median, %+.1f at p90\n",
                    era == 0 ? "2025-11-25" : "2026-07-28",
                    percentile(times[2 * era + 1], 0.5) - percentile(times[2 * era], 0.5),
                    percentile(times[2 * era + 1], 0.9) - percentile(times[2 * era], 0.9));
    }
    server.process.terminate(std::chrono::seconds(5));
    std::filesystem::remove_all(home);
    return 0;
}
