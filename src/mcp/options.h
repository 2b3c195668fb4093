// The command line of nivra-mcp.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/error.h"

namespace mcp {

struct Options {
    std::string helper;                        // path of nivra-screen-helper
    std::optional<std::string> operator_name;  // the agent's name on the helper's overlay
    bool help = false;
    bool version = false;
    // Streamable HTTP instead of standard input and output:
    std::optional<int> http_port;  // 0: a free port
    std::string host = "127.0.0.1";
    bool new_token = false;
};

inline constexpr const char* kUsage =
    "usage: nivra-mcp [--operator NAME] [--helper PATH]\n"
    "       nivra-mcp --http [PORT] [--host ADDRESS] [--new-token]\n"
    "                [--operator NAME] [--helper PATH]\n"
    "       nivra-mcp --version | --help\n"
    "Serves the Model Context Protocol on standard input and output (newline-delimited\n"
    "JSON-RPC) and runs `nivra-screen-helper __computer` as its child.\n"
    "  --http [PORT]    serve Streamable HTTP at http://127.0.0.1:PORT/mcp instead (default:\n"
    "                   a free port; the address goes to standard error). Requests need\n"
    "                   `Authorization: Bearer TOKEN`, the token in mcp-token in the\n"
    "                   configuration home (made on first start and printed once)\n"
    "  --host ADDRESS   the loopback address to listen on: 127.0.0.1 (default), ::1 or\n"
    "                   localhost; any other is refused\n"
    "  --new-token      replace the token (the old one stops working)\n"
    "  --operator NAME  the agent's name on the helper's overlay (default: the MCP\n"
    "                   client's name from initialize)\n"
    "  --helper PATH    the helper program (default: nivra-screen-helper beside nivra-mcp)\n"
    "  --version        the version line: program, version, platform, git revision\n";

// `arguments` without the program name; `own_path` is this program's path, for the default
// helper beside it.
common::Result<Options> parse_options(const std::vector<std::string>& arguments,
                                      const std::string& own_path);

}  // namespace mcp
