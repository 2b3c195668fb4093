// A desktop for the tool tests (tests/scenes/tools.json: Editor in front with
// buttons, a row, a slider, text fields and a menu bar; Browser beside it), the Editor's
// window captured as the session's state, and `execute_tool` run against it with a person
// guard and an activation that record their calls, and a Stop the test presses during a
// pause of the tool's clock. The desktop's log is the witness of what
// a tool did: accessibility actions, attribute writes and the events it posted.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "computer/ffi/accessibility.h"
#include "computer/mac/get_state.h"
#include "computer/mac/tool_execution.h"
#include "input_desktop.h"

namespace tool_testing {

using common::Json;

constexpr pid_t kEditor = 601;
constexpr pid_t kBrowser = 602;

inline constexpr const char* kToolsScene = NIVRA_SOURCE_DIR "/tests/scenes/tools.json";

inline const computer::mac::AppInfo kEditorApp{
    .name = "Editor", .bundle_id = "com.example.editor", .aliases = {}, .pid = kEditor};

class ToolsOnDesktop : public ::testing::Test {
  protected:
    explicit ToolsOnDesktop(const std::string& scene = kToolsScene) : desktop_(scene) {}

    void SetUp() override { capture(); }

    // Captures the Editor's window as the session's state (no screenshot).
    void capture() {
        computer::mac::GetStateRequest request;
        request.screenshot = false;
        common::Result<Json> state = computer::mac::get_state(store_, context_, request);
        ASSERT_TRUE(state) << state.error().render();
        tree_text_ = (*state)["tree"].is_string() ? (*state)["tree"].get<std::string>() : "";
    }

    // Lets screenshot coordinates be used: the state's screenshot is taken to have one pixel
    // per point, so a point in it is the window's origin plus the point.
    void with_screenshot_at_one_pixel_per_point() {
        computer::mac::State& state = store_.states.begin()->second;
        state.has_screenshot = true;
        state.scale = 1.0;
    }

    // The number of the state's element whose AXIdentifier is `identifier`.
    std::uint64_t number_of(const std::string& identifier) {
        const computer::mac::State* state = computer::mac::lookup_state(store_, context_);
        for (std::size_t i = 0; state != nullptr && i < state->elems.size(); ++i) {
            if (computer::ffi::copy_string_attr(state->elems[i].element.get(), "AXIdentifier") ==
                identifier) {
                return i + 1;
            }
        }
        ADD_FAILURE() << "no element " << identifier << " in the state";
        return 0;
    }

    common::Result<std::string> run(const std::string& tool, const Json& args) {
        mark_ = desktop_.log_mark();
        computer::mac::ToolCall call{
            .store = store_,
            .context = context_,
            .guard = [this]() -> common::Status {
                ++guard_calls_;
                if (guard_refusal_) return common::fail(*guard_refusal_);
                return {};
            },
            .activate =
                [this](const computer::mac::AppInfo& app, computer::ffi::CfRef window) {
                    activations_.push_back(app.name);
                    activated_window_ = computer::ffi::Cf::retain(window);
                    if (activate_brings_to_front_) {
                        desktop_.verb({{"op", "front"}, {"bundle_id", app.bundle_id}});
                    }
                },
            .input = input_,
            .stopped = [this] { return stop_pressed_; }};
        return computer::mac::execute_tool(call, tool, args);
    }

    // The person presses Stop during pause `n` of the next run, counted from its first.
    void press_stop_in_pause(int n) {
        stop_pressed_ = false;
        stop_mark_ = 0;
        clock_.during_pause([this, n, first = 0](int pause) mutable {
            if (first == 0) first = pause;
            if (stop_pressed_ || pause - first + 1 != n) return;
            stop_pressed_ = true;
            stop_mark_ = desktop_.log_mark();
        });
    }
    // The types of the events logged after the press ("<no press>" when none came).
    std::vector<std::string> event_types_after_stop() {
        if (!stop_pressed_) return {"<no press>"};
        std::vector<std::string> types;
        for (const Json& e : desktop_.log_of("event", stop_mark_))
            types.push_back(e["type"].get<std::string>());
        return types;
    }
    std::size_t events_of_type(const std::string& type) {
        const std::vector<std::string> types = event_types();
        return static_cast<std::size_t>(std::count(types.begin(), types.end(), type));
    }

    // What the last run left in the log.
    std::vector<Json> logged(const std::string& kind) { return desktop_.log_of(kind, mark_); }
    std::vector<Json> events() { return logged("event"); }
    std::vector<std::string> event_types() {
        std::vector<std::string> types;
        for (const Json& e : events()) types.push_back(e["type"].get<std::string>());
        return types;
    }
    // The accessibility actions performed, as "{action} {title}".
    std::vector<std::string> actions() {
        std::vector<std::string> out;
        for (const Json& a : logged("action")) {
            out.push_back(a["action"].get<std::string>() + " " + a["title"].get<std::string>());
        }
        return out;
    }
    // The attribute writes through accessibility (not the application's own changes), as
    // "{attribute}".
    std::vector<std::string> writes() {
        std::vector<std::string> out;
        for (const Json& s : logged("set")) {
            if (!s.contains("by")) out.push_back(s["attribute"].get<std::string>());
        }
        return out;
    }

    // An attribute of an element of the Editor, read now, by AXIdentifier.
    computer::ffi::Cf element(const std::string& identifier) {
        const computer::mac::State* state = computer::mac::lookup_state(store_, context_);
        return state->elems[number_of(identifier) - 1].element;
    }
    std::string text_of(const std::string& identifier, const std::string& attribute = "AXValue") {
        return computer::ffi::copy_string_attr(element(identifier).get(), attribute)
            .value_or("<unreadable>");
    }
    std::string status() { return text_of("status"); }

    test_support::ServedDesktop desktop_;
    computer::mac::StateStore store_;
    computer::mac::TargetContext context_{"s", kEditorApp};
    std::uint64_t mark_ = desktop_.log_mark();
    input_testing::TracingClock clock_{desktop_};
    computer::mac::InputState state_;
    computer::mac::InputContext input_{clock_, state_};
    std::string tree_text_;

    int guard_calls_ = 0;
    std::optional<std::string> guard_refusal_;
    std::vector<std::string> activations_;
    computer::ffi::Cf activated_window_;
    bool activate_brings_to_front_ = false;
    bool stop_pressed_ = false;
    std::uint64_t stop_mark_ = 0;
};

}  // namespace tool_testing
