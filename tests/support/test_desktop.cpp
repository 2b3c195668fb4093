#include "support/test_desktop.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/sim/in_process_desktop.h"
#include "sim/socket_server.h"

namespace testing_support {

struct TestDesktop::Server {
    std::unique_ptr<sim::SocketServer> server;
};

TestDesktop::TestDesktop(const std::string& scene) : server_(std::make_unique<Server>()) {
    std::string pattern = ::testing::TempDir() + "nivra-test-desktop-XXXXXX";
    if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    folder_ = pattern;
    root_ = folder_ + "/root";
    std::filesystem::create_directories(root_);
    std::string path = scene;
    if (!scene.starts_with("/")) {
        path = NIVRA_SOURCE_DIR;
        path.append("/sim/scenes/test/").append(scene);
    }
    auto loaded = sim::Desktop::from_scene(path, root_);
    if (!loaded) {
        ADD_FAILURE() << loaded.error().render();
        desktop_ = std::make_unique<sim::Desktop>(sim::Model{});
    } else {
        desktop_ = std::move(*loaded);
    }
    socket_ = folder_ + "/desktop.sock";
    auto server = sim::SocketServer::start(*desktop_, socket_);
    if (!server) {
        ADD_FAILURE() << server.error().render();
    } else {
        server_->server = std::move(*server);
    }
    ::setenv("KOV_SIM_SOCKET", socket_.c_str(), 1);
    // Every thread's connection is made afresh on its next call, to this desktop.
    platform::sim::use_in_process_desktop(nullptr);
}

TestDesktop::~TestDesktop() {
    platform::sim::use_in_process_desktop(nullptr);
    server_->server.reset();
    desktop_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

common::Json TestDesktop::control(common::Json request) {
    std::optional<common::Json> answer = desktop_->handle(request, sim::Caller{0, 0});
    return answer ? *answer : common::Json(nullptr);
}

common::Json TestDesktop::verb(common::Json request) {
    common::Json answer = control(request);
    if (!answer.is_object() || !answer.contains("v")) {
        ADD_FAILURE() << "verb " << common::to_json(request)
                      << " failed: " << common::to_json(answer);
        return nullptr;
    }
    return answer["v"];
}

std::vector<common::Json> TestDesktop::log(std::uint64_t since) {
    common::Json entries = verb({{"op", "log"}, {"since", since}});
    std::vector<common::Json> out;
    if (entries.is_array())
        for (const common::Json& e : entries) out.push_back(e);
    return out;
}

std::vector<common::Json> TestDesktop::log_of(const std::string& kind, std::uint64_t since) {
    std::vector<common::Json> out;
    for (const common::Json& e : log(since))
        if (e.value("kind", "") == kind) out.push_back(e);
    return out;
}

std::uint64_t TestDesktop::log_mark() {
    std::vector<common::Json> all = log();
    return all.empty() ? 0 : all.back().value("seq", std::uint64_t{0});
}

}  // namespace testing_support
