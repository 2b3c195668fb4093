#include "mcp/options.h"

#include <filesystem>

namespace mcp {

common::Result<Options> parse_options(const std::vector<std::string>& arguments,
                                      const std::string& own_path) {
    Options options;
    options.helper =
        (std::filesystem::path(own_path).parent_path() / "nivra-screen-helper").string();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        if (argument == "--version") {
            options.version = true;
            continue;
        }
        if (argument != "--operator" && argument != "--helper") {
            return common::fail("unknown argument `" + argument + "`");
        }
        if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
            return common::fail("`" + argument + "` needs a value");
        }
        const std::string& value = arguments[++i];
        if (argument == "--operator") {
            options.operator_name = value;
        } else {
            options.helper = value;
        }
    }
    return options;
}

}  // namespace mcp
