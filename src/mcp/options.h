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
};

inline constexpr const char* kUsage =
    "usage: nivra-mcp [--operator NAME] [--helper PATH]\n"
    "       nivra-mcp --version | --help\n"
    "Serves the Model Context Protocol on standard input and output (newline-delimited\n"
    "JSON-RPC) and runs `nivra-screen-helper __computer` as its child.\n"
    "  --operator NAME  the agent's name on the helper's overlay (default: the MCP\n"
    "                   client's name from initialize)\n"
    "  --helper PATH    the helper program (default: nivra-screen-helper beside nivra-mcp)\n"
    "  --version        the version line: program, version, platform, git revision\n";

// `arguments` without the program name; `own_path` is this program's path, for the default
// helper beside it.
common::Result<Options> parse_options(const std::vector<std::string>& arguments,
                                      const std::string& own_path);

}  // namespace mcp
