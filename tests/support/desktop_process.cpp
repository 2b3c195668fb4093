#include "support/desktop_process.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <sstream>

#include "common/file_descriptor.h"
#include "support/scenes.h"

namespace test_support {

namespace {

using common::Json;

constexpr std::chrono::seconds kAnswerTimeout{20};

// One request on a connection of its own; the answer line, or none.
std::optional<std::string> call_over_socket(const std::string& path, const std::string& line) {
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    common::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid() ||
        ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        !common::write_all(fd.get(), line + "\n"))
        return std::nullopt;
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
    while (answer.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd.get(), POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) return std::nullopt;
        char chunk[65536];
        const ssize_t got = ::recv(fd.get(), chunk, sizeof chunk, 0);
        if (got <= 0) return std::nullopt;
        answer.append(chunk, std::size_t(got));
    }
    return answer.substr(0, answer.find('\n'));
}

}  // namespace

DesktopProcess::DesktopProcess(const std::string& scene)
    : socket_((scratch_.path() / "desktop.sock").string()),
      process_({bin("nivra-sim-desktop"), "--scene", scene_path(scene), "--socket", socket_,
                "--root", scratch_.root()}) {
    // It says where it serves once it does.
    announcement_ = process_.read_line(kAnswerTimeout).value_or("");
    if (!ready())
        ADD_FAILURE() << "nivra-sim-desktop does not serve: \"" << announcement_ << "\" "
                      << (process_.started() ? process_.err() : process_.error());
}

DesktopProcess::~DesktopProcess() {
    stop();
}

int DesktopProcess::stop() {
    return process_.terminate().code;
}

Json DesktopProcess::control(Json request) {
    std::optional<std::string> answer = call_over_socket(socket_, common::to_json(request));
    if (!answer) return nullptr;
    auto parsed = common::parse_json(*answer);
    return parsed ? *parsed : Json(nullptr);
}

RunResult DesktopProcess::tool(const std::string& name, const std::vector<std::string>& args,
                               const Environment& env_changes,
                               std::chrono::milliseconds timeout) const {
    RunOptions options;
    options.env = environment();
    for (const auto& [key, value] : env_changes) options.env[key] = value;
    options.timeout = timeout;
    std::vector<std::string> argv = {bin(name)};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, options);
}

RunResult DesktopProcess::sim(const std::vector<std::string>& args) const {
    return tool("nivra-sim", args, {}, std::chrono::seconds(30));
}

std::vector<Json> DesktopProcess::sim_lines(const std::vector<std::string>& args) const {
    RunResult r = sim(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<Json> out;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        auto parsed = common::parse_json(line);
        EXPECT_TRUE(parsed) << line;
        if (parsed) out.push_back(*parsed);
    }
    return out;
}

}  // namespace test_support
