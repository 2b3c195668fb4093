// A desktop for the input tests (tests/scenes/input.json: Notes in front with
// other processes' windows over and beside it) and a clock that records the pauses of the
// code under test between the events the desktop logs, so a test reads one trace such as
// {"mouse_moved", "30ms", "left_mouse_down", "20ms", ...}. The clock is manual: pauses take
// no time, and a test may act as the person during any pause.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/json.h"
#include "computer/ffi/accessibility.h"
#include "support/served_desktop.h"

namespace input_testing {

constexpr pid_t kNotes = 501;
constexpr pid_t kBrowser = 502;

inline constexpr const char* kInputScene = NIVRA_SOURCE_DIR "/tests/scenes/input.json";

class TracingClock final : public common::Clock {
  public:
    explicit TracingClock(test_support::ServedDesktop& desktop)
        : desktop_(desktop), mark_(desktop.log_mark()) {}

    Monotonic now() const override { return manual_.now(); }
    Wall wall_now() const override { return manual_.wall_now(); }
    void sleep_for(std::chrono::nanoseconds duration) override {
        note_events();
        trace_.push_back(
            std::to_string(
                std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()) +
            "ms");
        manual_.advance(duration);
        ++pauses_;
        if (during_pause_) during_pause_(pauses_);
    }

    // Runs `act` during every pause, with the pause's number from 1.
    void during_pause(std::function<void(int pause)> act) { during_pause_ = std::move(act); }

    // Event types and pauses since the clock was made, in order.
    std::vector<std::string> trace() {
        note_events();
        return trace_;
    }

  private:
    void note_events() {
        for (const common::Json& e : desktop_.log_of("event", mark_)) {
            trace_.push_back(e["type"].get<std::string>());
        }
        mark_ = desktop_.log_mark();
    }

    test_support::ServedDesktop& desktop_;
    common::ManualClock manual_;
    std::uint64_t mark_;
    std::vector<std::string> trace_;
    int pauses_ = 0;
    std::function<void(int)> during_pause_;
};

// The value of the application's focused element.
inline std::string focused_value(pid_t pid) {
    namespace ffi = computer::ffi;
    ffi::Cf app = ffi::ax_application_element(pid);
    ffi::AxResult<ffi::Cf> field = ffi::ax_copy_attribute(app.get(), "AXFocusedUIElement");
    if (!field) return "<no focused element>";
    return ffi::copy_string_attr(field->get(), "AXValue").value_or("<no value>");
}

}  // namespace input_testing
