// The command line of the stand-in `sips`: re-encode a picture, optionally shrunk.
//
//     sips -s format jpeg -s formatOptions 70 -Z 1280 IN --out OUT
//
// "-s format" accepts "jpeg" (or "jpg"), the only format written; "-s formatOptions" is the
// JPEG quality, a percentage or one of "low", "normal", "high", "best"; "-Z N" (also
// "--resampleHeightWidthMax N") fits the picture within N pixels on its longer side,
// keeping its aspect ratio; "-z H W" (also "--resampleHeightWidth") resamples to that size.
// "--out" (also "-o") names the output file; without it the input is rewritten in place.
// Pure functions; no state.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/error.h"

namespace sim::tools {

struct SipsRequest {
    std::string input;
    std::string output;  // the input itself when no --out was given
    int quality = 80;
    std::optional<int> max_side;
    std::optional<int> height;
    std::optional<int> width;
};

common::Result<SipsRequest> parse_sips_arguments(const std::vector<std::string>& arguments);

}  // namespace sim::tools
