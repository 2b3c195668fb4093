#include "sim/tools/open_arguments.h"

namespace sim::tools {

namespace {

bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_scheme_char(char c) {
    return is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

bool looks_like_url(std::string_view text) {
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !is_alpha(text.front())) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        if (!is_scheme_char(text[i])) return false;
    }
    return true;
}

common::Result<OpenRequest> parse_open_arguments(const std::vector<std::string>& arguments) {
    OpenRequest request;
    bool have_bundle = false;
    std::vector<std::string> targets;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-b") {
            if (i + 1 == arguments.size()) return common::fail("-b needs a bundle identifier");
            if (have_bundle) return common::fail("-b given twice");
            have_bundle = true;
            request.target = arguments[++i];
        } else if (argument.starts_with("-") && argument.size() > 1) {
            return common::fail("unsupported option " + argument);
        } else {
            targets.push_back(argument);
        }
    }
    if (have_bundle) {
        if (!targets.empty())
            return common::fail("opening files with an application is not supported");
        return request;
    }
    if (targets.size() != 1) return common::fail("expected one URL or -b BUNDLE_ID");
    if (!looks_like_url(targets.front())) {
        return common::fail("The file " + targets.front() + " does not exist.");
    }
    request.kind = OpenRequest::Kind::url;
    request.target = targets.front();
    return request;
}

}  // namespace sim::tools
