// The command line of the stand-in `screencapture`: what to capture and where to write it.
//
//     screencapture -x -o -t jpg -l{id} FILE    one window, silently, without its shadow
//     screencapture -x -t jpg FILE              the whole primary screen
//
// "-l" takes the window id glued on or as the next argument, "-t" likewise the format; the
// stand-in writes JPEG only ("jpg" or "jpeg"; the real tool's default is PNG, so "-t" is
// required). Pure functions; no state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"

namespace sim::tools {

struct ScreencaptureRequest {
    std::optional<std::uint32_t> window;
    std::string file;
};

// The request, or a usage error naming what is wrong.
common::Result<ScreencaptureRequest> parse_screencapture_arguments(
    const std::vector<std::string>& arguments);

}  // namespace sim::tools
