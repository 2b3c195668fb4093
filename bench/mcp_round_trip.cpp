// What nivra-mcp adds to a call: the round trip of a tools/call of computer_list_apps through
// nivra-mcp, in the handshake's era (2025-11-25) and in the stateless one (2026-07-28, each
// request with its `_meta`), against the same list_apps request sent to a helper directly,
// all on the embedded default desktop. The three are measured in turns, one request at a
// time, so that all see the same machine; medians and 90th percentiles are printed.
//
//   build/bench/bench_mcp_round_trip [rounds] [handshake]
//
// With "handshake" only that era is measured beside the helper (as an earlier nivra-mcp,
// which speaks no other, can be).
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "round_trip.h"

using bench_support::micros;
using bench_support::Peer;
using bench_support::percentile;

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
    const bool both_eras = !(argc > 2 && std::string(argv[2]) == "handshake");
    const std::string bin = NIVRA_BIN_DIR;
    char home[] = "/tmp/nivra-bench-mcp-XXXXXX";
    if (::mkdtemp(home) == nullptr) return 1;
    ::setenv("KOV_HOME", home, 1);
    ::unsetenv("KOV_SIM_SOCKET");

    Peer helper({bin + "/nivra-screen-helper", "__computer"});
    Peer legacy({bin + "/nivra-mcp"});
    legacy.ask(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":)"
               R"("2025-11-25","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})");
    Peer stateless({bin + "/nivra-mcp"});
    const std::string meta =
        R"("_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28",)"
        R"("io.modelcontextprotocol/clientCapabilities":{},)"
        R"("io.modelcontextprotocol/clientInfo":{"name":"bench","version":"1"}})";
    stateless.ask(R"({"jsonrpc":"2.0","id":0,"method":"server/discover","params":{)" + meta + "}}");

    const std::string direct = R"({"id":1,"op":"list_apps"})";
    const std::string call = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":)"
                             R"({"name":"computer_list_apps","arguments":{})";
    const std::string legacy_call = call + "}}";
    const std::string stateless_call = call + "," + meta + "}}";
    for (int i = 0; i < 200; ++i) {  // warm up all, and their desktops
        helper.ask(direct);
        legacy.ask(legacy_call);
        if (both_eras) stateless.ask(stateless_call);
    }
    std::vector<double> helper_us, legacy_us, stateless_us;
    for (int i = 0; i < rounds; ++i) {
        helper_us.push_back(micros([&] { helper.ask(direct); }));
        legacy_us.push_back(micros([&] { legacy.ask(legacy_call); }));
        if (both_eras) stateless_us.push_back(micros([&] { stateless.ask(stateless_call); }));
    }
    const double helper_median = percentile(helper_us, 0.5);
    std::printf("list_apps round trip over %d rounds (microseconds)\n", rounds);
    std::printf("  helper directly:          median %8.1f   p90 %8.1f\n", helper_median,
                percentile(helper_us, 0.9));
    for (const auto& [name, us] : {std::pair{"nivra-mcp, 2025-11-25:", &legacy_us},
                                   std::pair{"nivra-mcp, 2026-07-28:", &stateless_us}}) {
        if (us->empty()) continue;
        std::printf("  %-25s median %8.1f   p90 %8.1f   added %6.1f (goal: at most 200)\n", name,
                    percentile(*us, 0.5), percentile(*us, 0.9),
                    percentile(*us, 0.5) - helper_median);
    }
    if (both_eras)
        std::printf("  2026-07-28 over 2025-11-25: %+.1f\n",
                    percentile(stateless_us, 0.5) - percentile(legacy_us, 0.5));
    std::filesystem::remove_all(home);
    return 0;
}
