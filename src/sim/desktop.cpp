#include "sim/desktop.h"

#include "common/utf8.h"
#include "sim/engine.h"
#include "sim/scene.h"

namespace sim {

struct Desktop::Impl {
    explicit Impl(Model& model) : engine(model) {}
    Engine engine;
};

Desktop::Desktop(Model model) : model_(std::move(model)), impl_(std::make_unique<Impl>(model_)) {}
Desktop::~Desktop() = default;

common::Result<std::unique_ptr<Desktop>> Desktop::from_scene(const std::string& scene,
                                                             const std::string& root) {
    Model model = TRY(load_scene(scene, root));
    return std::make_unique<Desktop>(std::move(model));
}

common::Result<std::unique_ptr<Desktop>> Desktop::from_default_scene(const std::string& root) {
    Model model = TRY(load_scene_text(default_scene_text(), kDefaultSceneName, root));
    return std::make_unique<Desktop>(std::move(model));
}

std::optional<Json> Desktop::handle(const Json& request, const Caller& caller) {
    Json id = request.is_object() && request.contains("id") ? request["id"] : Json(nullptr);
    Answer answer;
    if (!request.is_object()) {
        answer = Answer::fail("bad request: expected a JSON object");
    } else {
        std::lock_guard lock(mutex_);
        // Requests are checked as they are read; a value of an unexpected type deep inside
        // one must still not take the desktop down.
        try {
            answer = impl_->engine.dispatch(request, caller);
        } catch (const std::exception& e) {
            answer = Answer::fail(std::string("bad request: ") + e.what());
        }
    }
    if (answer.silent) return std::nullopt;
    Json out = {{"id", id}};
    if (answer.ax) {
        out["ax"] = *answer.ax;
    } else if (answer.error) {
        out["error"] = *answer.error;
    } else {
        out["v"] = answer.value ? std::move(*answer.value) : Json(nullptr);
    }
    return out;
}

std::optional<std::string> Desktop::handle_line(std::string_view line, const Caller& caller) {
    if (!common::is_valid_utf8(line))
        return std::string(R"({"error":"bad request: the line is not UTF-8","id":null})");
    auto parsed = common::parse_json(line);
    if (!parsed) {
        Json out = {{"id", nullptr}, {"error", "bad request: " + parsed.error().render()}};
        return common::to_json(out);
    }
    std::optional<Json> answer = handle(*parsed, caller);
    if (!answer) return std::nullopt;
    return common::to_json(*answer);
}

void Desktop::add_event_sink(const Caller& caller, EventSink sink) {
    std::lock_guard lock(mutex_);
    impl_->engine.add_sink(caller, std::move(sink));
}

void Desktop::client_connected(const Caller& caller) {
    std::lock_guard lock(mutex_);
    impl_->engine.connected(caller);
}

void Desktop::client_gone(const Caller& caller) {
    std::lock_guard lock(mutex_);
    impl_->engine.gone(caller);
}

}  // namespace sim
