// An overlay screen that records what the overlay asked of it, and a main queue that the
// test drains itself, so the overlay's hand-offs to the main thread can be seen one by one.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "computer/ui/overlay.h"
#include "computer/ui/overlay_screen.h"

namespace test_support {

class RecordingScreen final : public computer::ui::OverlayScreen {
  public:
    void show_panel(const std::string& text) override {
        shown = true;
        events.push_back("show " + text);
    }
    void hide_panel() override {
        shown = false;
        events.push_back("hide");
    }
    void show_highlight(const computer::ffi::Rect& target) override {
        highlights.push_back(target);
        events.push_back("highlight");
    }
    void hide_highlight() override { events.push_back("unhighlight"); }

    bool shown = false;
    std::vector<std::string> events;
    std::vector<computer::ffi::Rect> highlights;
};

// Blocks handed to "the main thread", run when the test says so.
class ManualMainQueue {
  public:
    void post(std::function<void()> block) {
        std::lock_guard lock(mutex_);
        blocks_.push_back(std::move(block));
    }
    // Runs every block queued so far, in order; returns how many ran.
    std::size_t drain() {
        std::size_t ran = 0;
        for (;;) {
            std::function<void()> block;
            {
                std::lock_guard lock(mutex_);
                if (blocks_.empty()) return ran;
                block = std::move(blocks_.front());
                blocks_.pop_front();
            }
            block();
            ++ran;
        }
    }
    std::size_t pending() const {
        std::lock_guard lock(mutex_);
        return blocks_.size();
    }

    // An overlay setup that uses this queue for both hand-offs.
    computer::ui::OverlaySetup setup(common::Clock& clock, bool chinese = false) {
        computer::ui::OverlaySetup s;
        s.clock = &clock;
        s.main_async = [this](std::function<void()> block) { post(std::move(block)); };
        // The test thread plays the main thread: a synchronous hand-off runs in place.
        s.main_sync = [](const std::function<void()>& block) { block(); };
        s.chinese = [chinese] { return chinese; };
        return s;
    }

  private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> blocks_;
};

}  // namespace test_support
