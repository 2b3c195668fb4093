#include "sim/tools/sips_arguments.h"

#include <charconv>
#include <string_view>

namespace sim::tools {

namespace {

// A pixel count or percentage: a positive decimal integer up to `limit`.
std::optional<int> positive(std::string_view text, int limit) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0 || value > limit) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> quality_of(std::string_view text) {
    if (text == "low") return 30;
    if (text == "normal") return 60;
    if (text == "high") return 80;
    if (text == "best") return 100;
    return positive(text, 100);
}

constexpr int kMaxPixels = 65535;  // the JPEG format's limit per side

}  // namespace

common::Result<SipsRequest> parse_sips_arguments(const std::vector<std::string>& arguments) {
    SipsRequest request;
    std::vector<std::string> inputs;
    std::optional<std::string> output;
    // The next argument as the value of `option`.
    const auto value = [&](std::size_t& i,
                           const std::string& option) -> common::Result<std::string> {
        if (i + 1 >= arguments.size()) return common::fail(option + " needs a value");
        return arguments[++i];
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-s" || argument == "--setProperty") {
            const std::string key = TRY(value(i, argument));
            const std::string setting = TRY(value(i, argument + " " + key));
            if (key == "format") {
                if (setting != "jpeg" && setting != "jpg")
                    return common::fail("unsupported format " + setting);
            } else if (key == "formatOptions") {
                const auto quality = quality_of(setting);
                if (!quality) return common::fail("invalid formatOptions " + setting);
                request.quality = *quality;
            } else {
                return common::fail("unsupported property " + key);
            }
        } else if (argument == "-Z" || argument == "--resampleHeightWidthMax") {
            const std::string side = TRY(value(i, argument));
            request.max_side = positive(side, kMaxPixels);
            if (!request.max_side) return common::fail("invalid size " + side);
        } else if (argument == "-z" || argument == "--resampleHeightWidth") {
            const std::string height = TRY(value(i, argument));
            const std::string width = TRY(value(i, argument));
            request.height = positive(height, kMaxPixels);
            request.width = positive(width, kMaxPixels);
            if (!request.height || !request.width)
                return common::fail("invalid size " + height + " " + width);
        } else if (argument == "--out" || argument == "-o") {
            output = TRY(value(i, argument));
        } else if (argument.starts_with("-") && argument.size() > 1) {
            return common::fail("unsupported option " + argument);
        } else {
            inputs.push_back(argument);
        }
    }
    if (inputs.size() != 1) return common::fail("expected one input file");
    request.input = inputs.front();
    request.output = output.value_or(request.input);
    return request;
}

}  // namespace sim::tools
