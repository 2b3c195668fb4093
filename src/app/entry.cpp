/*
 * Accepts one exact command line, installs the brand, then starts the helper. The brand goes in
 * first because a read before it would fix the defaults.
 */
#include "app/entry.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "app/brand.h"
#include "common/utf8.h"
#include "computer/helper_main.h"

namespace app {

namespace {

constexpr std::string_view kMode = "__computer";

}  // namespace

std::optional<int> hold_from_args(int argc, char** argv) {
    if (argc < 2 || std::string_view(argv[1]) != kMode) return std::nullopt;
    // An orphan adopted by init sees parent 1, and a parent outside the pid namespace shows as 0.
    if (::getppid() < 2) {
        std::string mode = common::decode_lossy(argv[1]);
        std::fprintf(stderr, "kov %s: only kov's daemon starts this\n", mode.c_str());
        return 126;
    }
    // No return follows, so helper_main must not come back.
    computer::helper_main();
}

int main_entry(int argc, char** argv) {
    if (argc != 2 || std::string_view(argv[1]) != kMode) {
        std::fputs("nivra-screen-helper: only `__computer` is supported\n", stderr);
        return 2;
    }
    brand::Brand product;
    product.cli_name = "nivra-desktop";
    product.display_name = "Nivra";
    (void)brand::set(std::move(product));
    return hold_from_args(argc, argv).value_or(2);
}

}  // namespace app
