#include "sim/desktop.h"

#include <variant>

#include "common/utf8.h"
#include "sim/engine/engine.h"
#include "sim/scene.h"

namespace sim {

struct Desktop::Impl {
    explicit Impl(Model& model) : engine(model) {}
    Engine engine;
};

Desktop::Desktop(Model model) : model_(std::move(model)), impl_(std::make_unique<Impl>(model_)) {}
Desktop::~Desktop() = default;

common::Result<std::unique_ptr<Desktop>> Desktop::from_scene(const std::string& scene,
                                                             const std::string& root,
                                                             RootFolder folder) {
    Model model = TRY(load_scene(scene, root, {Copies::when_looked_up, folder}));
    return std::make_unique<Desktop>(std::move(model));
}

common::Result<std::unique_ptr<Desktop>> Desktop::from_default_scene(const std::string& root,
                                                                     RootFolder folder) {
    Model model = TRY(load_scene_text(default_scene_text(), kDefaultSceneName, root,
                                      {Copies::when_looked_up, folder}));
    return std::make_unique<Desktop>(std::move(model));
}

Answer Desktop::answer(const Json& request, const Caller& caller) {
    if (!request.is_object()) return Answer::fail("bad request: expected a JSON object");
    std::lock_guard lock(mutex_);
    // Requests are checked as they are read; a value of an unexpected type deep inside one
    // must still not take the desktop down.
    try {
        return impl_->engine.dispatch(request, caller);
    } catch (const std::exception& e) {
        return Answer::fail(std::string("bad request: ") + e.what());
    }
}

namespace {

Json request_id(const Json& request) {
    return request.is_object() && request.contains("id") ? request["id"] : Json(nullptr);
}

// The answer as a JSON object. A value written as text is read back: only callers in this
// process ask for answers as values.
Json answer_object(Json id, Answer answer) {
    Json out = {{"id", std::move(id)}};
    struct Member {
        Json& out;
        void operator()(Json& value) { out["v"] = std::move(value); }
        void operator()(ValueText& text) {
            auto value = common::parse_json(text.json);
            out["v"] = value ? std::move(*value) : Json(nullptr);
        }
        void operator()(AxError& error) { out["ax"] = error.code; }
        void operator()(common::Error& error) { out["error"] = error.render(); }
        void operator()(NoAnswer&) {}
    };
    std::visit(Member{out}, answer.kind);
    return out;
}

}  // namespace

std::optional<Json> Desktop::handle(const Json& request, const Caller& caller) {
    Answer answer = this->answer(request, caller);
    if (std::holds_alternative<NoAnswer>(answer.kind)) return std::nullopt;
    return answer_object(request_id(request), std::move(answer));
}

std::optional<std::string> Desktop::handle_line(std::string_view line, const Caller& caller) {
    if (!common::is_valid_utf8(line))
        return std::string(R"({"error":"bad request: the line is not UTF-8","id":null})");
    auto parsed = common::parse_json(line);
    if (!parsed) {
        Json out = {{"id", nullptr}, {"error", "bad request: " + parsed.error().render()}};
        return common::to_json(out);
    }
    Answer answer = this->answer(*parsed, caller);
    if (std::holds_alternative<NoAnswer>(answer.kind)) return std::nullopt;
    const ValueText* text = std::get_if<ValueText>(&answer.kind);
    if (!text) return common::to_json(answer_object(request_id(*parsed), std::move(answer)));
    // The same text the writer gives for the object: "id" sorts before "v".
    std::string out = R"({"id":)";
    common::write_json(out, request_id(*parsed));
    out.append(R"(,"v":)");
    out.append(text->json);
    out.push_back('}');
    return out;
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
