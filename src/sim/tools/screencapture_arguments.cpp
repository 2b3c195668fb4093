#include "sim/tools/screencapture_arguments.h"

#include <charconv>
#include <string_view>

namespace sim::tools {

namespace {

std::optional<std::uint32_t> window_id(std::string_view text) {
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || id == 0) {
        return std::nullopt;
    }
    return id;
}

// The value of an option that takes one: glued on ("-l42") or the next argument ("-l 42").
common::Result<std::string> option_value(const std::vector<std::string>& arguments,
                                         std::size_t& i) {
    const std::string& argument = arguments[i];
    if (argument.size() > 2) return argument.substr(2);
    if (i + 1 == arguments.size()) return common::fail("option " + argument + " needs a value");
    return arguments[++i];
}

}  // namespace

common::Result<ScreencaptureRequest> parse_screencapture_arguments(
    const std::vector<std::string>& arguments) {
    ScreencaptureRequest request;
    std::optional<std::string> format;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-x" || argument == "-o") continue;  // no sound; no shadow is all we draw
        if (argument.starts_with("-l")) {
            const std::string value = TRY(option_value(arguments, i));
            request.window = window_id(value);
            if (!request.window) return common::fail("invalid window id " + value);
        } else if (argument.starts_with("-t")) {
            format = TRY(option_value(arguments, i));
        } else if (argument.starts_with("-") && argument.size() > 1) {
            return common::fail("unsupported option " + argument);
        } else {
            files.push_back(argument);
        }
    }
    if (!format || (*format != "jpg" && *format != "jpeg")) {
        return common::fail("only JPEG is supported: pass -t jpg");
    }
    if (files.size() != 1) return common::fail("expected one output file");
    request.file = files.front();
    return request;
}

}  // namespace sim::tools
