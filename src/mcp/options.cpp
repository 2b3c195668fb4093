#include "mcp/options.h"

#include <charconv>
#include <filesystem>

namespace mcp {

namespace {

std::optional<int> port_number(const std::string& text) {
    int port = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

bool takes_value(const std::string& argument) {
    return argument == "--operator" || argument == "--helper" || argument == "--host";
}

void set_value(Options& options, const std::string& argument, const std::string& value) {
    if (argument == "--operator") {
        options.operator_name = value;
    } else if (argument == "--helper") {
        options.helper = value;
    } else {
        options.host = value;
    }
}

// Whether the HTTP-only arguments came without --http.
bool http_arguments_alone(const Options& options, bool host_given) {
    return !options.http_port && (host_given || options.new_token);
}

}  // namespace

common::Result<Options> parse_options(const std::vector<std::string>& arguments,
                                      const std::string& own_path) {
    Options options;
    options.helper =
        (std::filesystem::path(own_path).parent_path() / "nivra-screen-helper").string();
    bool host_given = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--new-token") {
            options.new_token = true;
        } else if (argument == "--http") {
            options.http_port = 0;
            if (i + 1 < arguments.size() && !arguments[i + 1].starts_with("-")) {
                options.http_port = port_number(arguments[++i]);
                if (!options.http_port)
                    return common::fail("`--http` needs a port from 0 to 65535");
            }
        } else if (takes_value(argument)) {
            if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
                return common::fail("`" + argument + "` needs a value");
            }
            host_given = host_given || argument == "--host";
            set_value(options, argument, arguments[++i]);
        } else {
            return common::fail("unknown argument `" + argument + "`");
        }
    }
    if (http_arguments_alone(options, host_given)) {
        return common::fail("`--host` and `--new-token` go with `--http`");
    }
    return options;
}

}  // namespace mcp
