// The command line of the stand-in `open`: what it was asked to open.
//
//     open -b BUNDLE_ID   launch the application, or bring it to the front when it runs
//     open URL            hand a link to the application for its scheme
//
// Pure functions; no state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace sim::tools {

struct OpenRequest {
    enum class Kind { application, url };
    Kind kind = Kind::application;
    std::string target;  // the bundle identifier or the URL
};

// The request, or a usage error naming what is wrong.
common::Result<OpenRequest> parse_open_arguments(const std::vector<std::string>& arguments);

// Whether `text` starts with a URL scheme and a colon ("x-apple.systempreferences:...").
bool looks_like_url(std::string_view text);

}  // namespace sim::tools
