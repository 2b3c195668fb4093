// The overlay: the bridge by which the request thread tells the person, on the main
// thread's panels, who is using which application and what it does, and outlines the
// target of an action.
//
// `busy` charges a later press of Stop to its session and turn, moves the generation on,
// builds the text and hands it to the main thread without waiting; it restarts the overlay's
// one countdown (hide_countdown.h), which hides the panel six seconds later unless a newer
// update or a Stop press came first. It never blocks on the main thread, and never fails.
// `show_highlight` waits until the main thread has shown the outline; `hide_highlight` does not
// wait. A press of Stop (through the Stop registry's hide hook, on the main thread) moves the
// generation on and hides the panel at once.
//
// The process has one overlay (`overlay()`), on the platform's panels, the main dispatch
// queue and the real clock; it is never destroyed. Others, for tests, take their pieces in
// `OverlaySetup` and must be destroyed on the thread that runs their main-thread work.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "computer/ffi/geometry.h"
#include "computer/ui/hide_countdown.h"
#include "computer/ui/overlay_screen.h"
#include "computer/ui/stop_registry.h"

namespace computer::ui {

struct OverlaySetup {
    common::Clock* clock = nullptr;  // null: the real clock
    // Hands a block to the main thread: fire and forget, and wait until it has run. Null:
    // the main dispatch queue.
    std::function<void(std::function<void()>)> main_async;
    std::function<void(const std::function<void()>&)> main_sync;
    // Whether the texts are in Chinese. Null: the system's preferred language, read afresh.
    std::function<bool()> chinese;
    std::chrono::nanoseconds hide_delay = kPanelHideDelay;
};

class Overlay {
  public:
    // `screen` and `stops` must outlive the overlay; the overlay becomes the hide hook of
    // `stops` until it is destroyed.
    Overlay(OverlayScreen& screen, StopRegistry& stops, OverlaySetup setup = {});
    ~Overlay();
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    // The overlay update for one tool call or step; returns at once.
    void busy(std::string_view operator_name, std::string_view app_name, std::string session,
              std::optional<std::string> turn, const std::optional<std::string>& label);

    // Outlines `target` (screen points, origin at the top left of the primary screen) and
    // returns once it is on screen.
    void show_highlight(const ffi::Rect& target);
    void hide_highlight();

    std::uint64_t generation() const { return countdown_->generation(); }
    // How many hide countdowns have ended, each replaced by a newer one included (for tests
    // waiting on them).
    std::uint64_t finished_countdowns() const { return countdown_->finished(); }

  private:
    // The Stop registry's hide hook; runs on the main thread.
    void stop_pressed();

    OverlayScreen& screen_;
    StopRegistry& stops_;
    OverlaySetup setup_;
    // Destroyed first, so no countdown outlives the members it uses.
    std::unique_ptr<HideCountdown> countdown_;
};

// The process's overlay.
Overlay& overlay();

}  // namespace computer::ui
