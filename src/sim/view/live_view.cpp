#include "sim/view/live_view.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <set>

#include "sim/engine/answer.h"
#include "sim/render/screen_painter.h"
#include "sim/view/view_page.h"

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kFrameGap = std::chrono::milliseconds(100);
constexpr auto kRefresh = std::chrono::seconds(1);
// The view's own requests count as one more connection of the person's.
constexpr Caller kViewCaller{0, 0xFFFF'FFFF};

std::string random_token() {
    std::random_device device;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 8; ++i) {
        const unsigned value = device();
        for (int shift = 0; shift < 32; shift += 8) {
            token += kHex[(value >> shift) & 0xF];
            token += kHex[(value >> (shift + 4)) & 0xF];
        }
    }
    return token;
}

// The person's verbs the page may send; nothing that acts as an application or the helper.
bool person_verb(const std::string& op) {
    static const std::set<std::string, std::less<>> verbs = {
        "click", "drag",   "scroll",   "move",    "type",   "key",      "front",      "cover",
        "hang",  "quit",   "relaunch", "hide",    "close",  "minimise", "permission", "language",
        "idle",  "typing", "apps",     "windows", "panels", "pointer",  "installed"};
    return verbs.contains(op);
}

net::Response json_response(int status, const Json& body) {
    net::Response response;
    response.status = status;
    response.content_type = "application/json";
    response.body = common::to_json(body);
    return response;
}

std::string with_screen_size(std::string_view page, const Rect& screen) {
    std::string out(page);
    for (const auto& [name, value] : {std::pair{std::string("{{WIDTH}}"), screen.width},
                                      std::pair{std::string("{{HEIGHT}}"), screen.height}}) {
        const std::string number = std::to_string(static_cast<int>(value));
        for (std::size_t at = out.find(name); at != std::string::npos; at = out.find(name, at))
            out.replace(at, name.size(), number);
    }
    return out;
}

std::uint64_t last_entry(const Model& m) {
    std::uint64_t last = 0;
    for (const LogEntry& entry : m.log) last = entry.seq;
    return last;
}

}  // namespace

common::Result<std::unique_ptr<LiveView>> LiveView::start(Desktop& desktop, int port) {
    std::unique_ptr<LiveView> view(new LiveView(desktop, random_token()));
    net::ServerOptions options;
    options.port = port;
    options.query_token = view->token_;
    options.max_concurrent = 16;
    options.max_body = 64 * 1024;
    view->server_ = TRY(net::Server::start(options, view->http_routes(), view->socket_routes()));
    view->pusher_ = std::thread([v = view.get()] { v->push_loop(); });
    return view;
}

LiveView::~LiveView() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (pusher_.joinable()) pusher_.join();
    server_.reset();
}

std::string LiveView::url() const {
    return server_->url() + "/?token=" + token_;
}

std::vector<net::HttpRoute> LiveView::http_routes() {
    auto page = [this](net::Request, std::shared_ptr<net::Exchange> exchange) {
        net::Response response;
        response.content_type = "text/html; charset=utf-8";
        response.headers.push_back({"cache-control", "no-store"});
        const Rect screen = desktop_.read([](const Model& m) {
            return m.screens.empty() ? Rect{0, 0, 1440, 900} : m.screens.front().frame;
        });
        response.body = with_screen_size(view_page(), screen);
        exchange->respond(std::move(response));
    };
    auto person = [this](net::Request request, std::shared_ptr<net::Exchange> exchange) {
        auto verb = common::parse_json_bytes(request.body);
        if (!verb || !verb->is_object() || !(*verb)["op"].is_string() ||
            !person_verb((*verb)["op"].get<std::string>())) {
            exchange->respond(json_response(400, {{"error", "not one of the person's verbs"}}));
            return;
        }
        (*verb)["id"] = 0;
        std::optional<Json> answer = desktop_.handle(*verb, kViewCaller);
        exchange->respond(json_response(200, answer.value_or(Json::object())));
    };
    return {{"GET", "/", page}, {"POST", "/person", person}};
}

std::vector<net::WebSocketRoute> LiveView::socket_routes() {
    net::WebSocketRoute screen;
    screen.path = "/screen";
    screen.on_open = [this](const std::shared_ptr<net::WebSocket>& socket) {
        std::lock_guard lock(mutex_);
        screens_.push_back(socket);
        wake_.notify_all();
    };
    net::WebSocketRoute log;
    log.path = "/log";
    log.on_open = [this](const std::shared_ptr<net::WebSocket>& socket) {
        std::lock_guard lock(mutex_);
        logs_.push_back({socket, 0});
        wake_.notify_all();
    };
    return {screen, log};
}

void LiveView::push_loop() {
    std::uint64_t drawn = 0;
    auto drawn_at = Clock::now() - kRefresh;
    std::size_t screens_seen = 0;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, kFrameGap);
        if (stopping_) break;
        std::erase_if(screens_, [](const auto& s) { return s->closed(); });
        std::erase_if(logs_, [](const auto& r) { return r.socket->closed(); });
        lock.unlock();
        const std::uint64_t last = desktop_.read([](const Model& m) { return last_entry(m); });
        push_log();
        lock.lock();
        const bool new_screen = screens_.size() > screens_seen;
        screens_seen = screens_.size();
        if (screens_.empty() ||
            (last == drawn && !new_screen && Clock::now() - drawn_at < kRefresh))
            continue;
        lock.unlock();
        push_screen();
        drawn = last;
        drawn_at = Clock::now();
        lock.lock();
    }
}

void LiveView::push_screen() {
    common::Result<std::string> jpeg = desktop_.read(
        [](const Model& m) { return render::render_desktop_jpeg(m, RenderRequest{}); });
    if (!jpeg) return;
    std::vector<std::shared_ptr<net::WebSocket>> screens;
    {
        std::lock_guard lock(mutex_);
        screens = screens_;
    }
    // A client still writing earlier pictures misses this one.
    for (const auto& socket : screens)
        if (socket->pending() < 2) socket->send_binary(*jpeg);
}

void LiveView::push_log() {
    std::vector<LogReader> readers;
    {
        std::lock_guard lock(mutex_);
        readers = logs_;
    }
    for (LogReader& reader : readers) {
        const Json entries =
            desktop_.read([&](const Model& m) { return m.log.entries_after(reader.sent); });
        if (entries.empty()) continue;
        reader.sent = entries.back().value("seq", reader.sent);
        if (!reader.socket->send_text(common::to_json(entries))) continue;
        std::lock_guard lock(mutex_);
        for (LogReader& kept : logs_)
            if (kept.socket == reader.socket) kept.sent = reader.sent;
    }
}

common::Result<std::optional<int>> view_port_setting(const char* value) {
    if (!value || !*value) return std::optional<int>();
    const std::string text = value;
    if (text == "1") return std::optional<int>(0);
    char* end = nullptr;
    const long port = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || port < 1024 || port > 65535)
        return common::fail("KOV_SIM_VIEW must be 1 (a free port) or a port from 1024 to 65535");
    return std::optional<int>(static_cast<int>(port));
}

}  // namespace sim
