// The desktop's live view: one page on the loopback interface, at a URL with a random token,
// where a person watches the screen (the desktop's own renderer: windows, the helper's overlay
// panels and its highlight) and the event log as they change, and acts as the person at the
// Mac through the person's verbs (click, drag, scroll, type, keys, cover, hang, quit, ...).
//
// What it promises:
// - It listens on 127.0.0.1 only. Every request must carry the token in its query
//   ("?token=..."), and a browser's request must come from the view's own page (its
//   `Origin`); anything else gets 403 and nothing more.
// - The screen is pushed over the WebSocket /screen as one JPEG a message, whenever the
//   event log has grown (and at least once a second), at most 10 times a second; a client
//   that falls behind misses pictures rather than queueing them.
// - The log is pushed over the WebSocket /log as JSON entries, oldest first, from the first
//   entry the desktop still keeps.
// - POST /person takes one person's verb as the desktop's control interface does
//   (docs/control-verbs.md) and answers the desktop's answer; other requests (accessibility,
//   the helper's panels) are refused.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/error.h"
#include "net/server.h"
#include "sim/desktop.h"

namespace sim {

class LiveView {
  public:
    // `port` 0 takes a free one.
    static common::Result<std::unique_ptr<LiveView>> start(Desktop& desktop, int port);
    ~LiveView();
    LiveView(const LiveView&) = delete;
    LiveView& operator=(const LiveView&) = delete;

    // "http://127.0.0.1:PORT/?token=TOKEN"
    std::string url() const;

  private:
    struct LogReader {
        std::shared_ptr<net::WebSocket> socket;
        std::uint64_t sent = 0;  // the number of the last entry sent
    };

    LiveView(Desktop& desktop, std::string token) : desktop_(desktop), token_(std::move(token)) {}
    std::vector<net::HttpRoute> http_routes();
    std::vector<net::WebSocketRoute> socket_routes();
    void push_loop();
    void push_screen();
    void push_log();

    Desktop& desktop_;
    const std::string token_;
    std::unique_ptr<net::Server> server_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::vector<std::shared_ptr<net::WebSocket>> screens_;
    std::vector<LogReader> logs_;
    std::thread pusher_;
};

// KOV_SIM_VIEW for the embedded desktop: unset or empty, no view; "1", a free port; else the
// port number (1024 … 65535). Nothing when the setting is faulty.
common::Result<std::optional<int>> view_port_setting(const char* value);

}  // namespace sim
