#include "support/served_desktop.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/sim/in_process_desktop.h"
#include "sim/desktop.h"
#include "sim/scene.h"
#include "sim/socket_server.h"
#include "support/scenes.h"

namespace test_support {

struct ServedDesktop::Server {
    std::unique_ptr<sim::SocketServer> server;
};

ModelMaker built_from(common::Json scene, std::function<void(sim::Model&)> edit) {
    return [scene = std::move(scene), edit = std::move(edit)](const std::string& root) {
        common::Result<sim::Model> model = sim::build_scene(scene, root);
        if (model && edit) edit(*model);
        return model;
    };
}

void reach_desktop_at(const std::string& socket) {
    ::setenv("KOV_SIM_SOCKET", socket.c_str(), 1);
    // Every thread's connection is made afresh on its next call, to this desktop.
    platform::sim::use_in_process_desktop(nullptr);
}

ServedDesktop::ServedDesktop(const std::string& scene, Reach reach)
    : ServedDesktop([path = scene_path(scene)](
                        const std::string& root) { return sim::load_scene(path, root); },
                    reach) {}

ServedDesktop::ServedDesktop(const ModelMaker& make, Reach how)
    : root_((folder_.path() / "root").string()),
      socket_((folder_.path() / "desktop.sock").string()),
      server_(std::make_unique<Server>()) {
    std::filesystem::create_directories(root_);
    common::Result<sim::Model> model = make(root_);
    if (!model) {
        error_ = model.error().render();
        desktop_ = std::make_unique<sim::Desktop>(sim::Model{});
    } else {
        desktop_ = std::make_unique<sim::Desktop>(std::move(*model));
        auto server = sim::SocketServer::start(*desktop_, socket_);
        if (server)
            server_->server = std::move(*server);
        else
            error_ = server.error().render();
    }
    if (!error_.empty()) ADD_FAILURE() << "the desktop does not serve: " << error_;
    reach_desktop_at(socket_);
    reach(how);
}

ServedDesktop::~ServedDesktop() {
    platform::sim::use_in_process_desktop(nullptr);
    server_->server.reset();
    desktop_.reset();
}

void ServedDesktop::reach(Reach how) {
    platform::sim::use_in_process_desktop(how == Reach::in_process ? desktop_.get() : nullptr);
}

common::Json ServedDesktop::control(common::Json request) {
    std::optional<common::Json> answer = desktop_->handle(request, sim::Caller{0, 0});
    return answer ? *answer : common::Json(nullptr);
}

}  // namespace test_support
