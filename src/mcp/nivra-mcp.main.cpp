// nivra-mcp: the helper behind the Model Context Protocol, for agent hosts that speak MCP.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/version.h"
#include "config/home.h"
#include "mcp/helper_link.h"
#include "mcp/http_token.h"
#include "mcp/http_transport.h"
#include "mcp/options.h"
#include "mcp/server.h"
#include "mcp/state_id_tag.h"
#include "mcp/stdio_transport.h"
#include "net/loopback_address.h"

namespace {

// The longest a call may take; tests set a shorter one, to see a call outlast it in a moment.
std::chrono::milliseconds longest_call() {
    const char* value = std::getenv("NIVRA_MCP_TEST_LONGEST_CALL_MS");
    if (value == nullptr) return mcp::kLongestCall;
    const std::string_view text(value);
    unsigned milliseconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), milliseconds);
    if (error != std::errc() || end != text.data() + text.size()) return mcp::kLongestCall;
    return std::chrono::milliseconds(milliseconds);
}

std::string own_path(const char* argv0) {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(argv0) : path.string();
}

// Serves Streamable HTTP until SIGINT or SIGTERM. Exit status 2 for a refused address or
// port, 1 when the token cannot be kept.
int serve_http(const mcp::Options& options, mcp::HelperLink& helper) {
    if (auto address = net::loopback_address(options.host); !address) {
        std::fprintf(stderr, "nivra-mcp: %s\n", address.error().render().c_str());
        return 2;
    }
    const std::filesystem::path home = config::home();
    auto token = mcp::load_or_create_token(home, options.new_token);
    if (!token) {
        std::fprintf(stderr, "nivra-mcp: %s\n", token.error().render().c_str());
        return 1;
    }
    if (token->created) {
        std::fprintf(stderr,
                     "nivra-mcp: HTTP clients send \"Authorization: Bearer %s\" (kept in %s)\n",
                     token->value.c_str(), (home / mcp::kTokenFileName).c_str());
    }
    // The signals are taken by sigwait below; every thread started from here on blocks them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    mcp::HttpOptions http;
    http.host = options.host;
    http.port = *options.http_port;
    http.token = token->value;
    http.operator_name = options.operator_name;
    auto transport = mcp::HttpTransport::start(std::move(http), helper);
    if (!transport) {
        std::fprintf(stderr, "nivra-mcp: %s\n", transport.error().render().c_str());
        return 2;
    }
    std::fprintf(stderr, "nivra-mcp: serving MCP at %s\n", (*transport)->url().c_str());
    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    // As on standard input: a call the helper is still running is not waited for.
    if (!(*transport)->stop()) ::_exit(0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ::signal(SIGPIPE, SIG_IGN);
    auto options =
        mcp::parse_options(std::vector<std::string>(argv + 1, argv + argc), own_path(argv[0]));
    if (!options) {
        std::fprintf(stderr, "nivra-mcp: %s\n%s", options.error().render().c_str(), mcp::kUsage);
        return 2;
    }
    if (options->help) {
        std::fputs(mcp::kUsage, stdout);
        return 0;
    }
    if (options->version) {
        std::printf("%s\n", common::version_line("nivra-mcp").c_str());
        return 0;
    }

    mcp::HelperLink helper(mcp::HelperCommand{options->helper});
    if (options->http_port) return serve_http(*options, helper);
    mcp::DescriptorSink sink(STDOUT_FILENO);
    bool finished;
    {
        mcp::Server server(
            {"mcp-" + mcp::new_child_tag() + mcp::new_child_tag(), options->operator_name}, helper,
            sink);
        mcp::serve_lines(STDIN_FILENO, server, sink);
        // A client that closed our input has still its answers to read; one that closed our
        // output is gone.
        finished = sink.closed() ? server.abandon() : server.finish(longest_call());
        // A call the helper is still running holds the server's thread; the process ends
        // without it. Our pipes close with us, so the helper finishes that operation, sees
        // the end of its input and exits by itself: it is never killed in the middle of an
        // action.
        if (!finished) ::_exit(0);
    }
    return 0;
}
