#include "computer/ui/status_panel.h"

#include "computer/ui/activity_label.h"
#include "computer/ui/panel_geometry.h"
#include "computer/ui/stop_target.h"

namespace computer::ui {

namespace {

constexpr ffi::Rect kLabelFrame{12, 11, 310, 18};
constexpr ffi::Rect kButtonFrame{328, 6, 62, 28};

}  // namespace

ffi::PanelSettings status_panel_settings() {
    ffi::PanelSettings s;
    s.content = {0, 0, kStatusPanelWidth, kStatusPanelHeight};
    s.style_mask = 128;  // non-activating
    s.backing = 2;       // buffered
    s.level = 25;        // the status-window level
    s.hides_on_deactivate = false;
    s.floating = true;
    s.becomes_key_only_if_needed = true;
    s.sharing_type = 0;  // none: other processes cannot read the contents
    // Joins all Spaces (1), stationary (16), ignores window cycling (64), full-screen
    // auxiliary (256).
    s.collection_behavior = 337;
    s.opaque = false;
    s.background = ffi::Color::white(0.12, 0.92);
    s.has_shadow = true;
    s.ignores_mouse_events = false;
    return s;
}

StatusPanel::Parts StatusPanel::make(const std::string& text) {
    Parts parts{ffi::Panel(status_panel_settings()), {}, new_stop_target()};
    parts.label = parts.panel.add_label(text, kLabelFrame,
                                        ffi::LabelStyle{.line_break_mode = 4,  // truncate the tail
                                                        .text_color = ffi::Color::white(1.0, 1.0),
                                                        .font_size = 12.5});
    parts.panel.add_button(is_chinese() ? "停止" : "Stop", kButtonFrame, parts.stop_target,
                           kStopSelector);
    return parts;
}

void StatusPanel::show(const std::string& text) {
    if (!parts_) {
        parts_.emplace(make(text));
    } else {
        parts_->panel.set_label_text(parts_->label, text);
    }
    if (std::optional<ffi::Screen> screen = ffi::main_screen()) {
        parts_->panel.set_frame(status_panel_frame(screen->visible_frame, parts_->panel.frame()),
                                true);
    }
    parts_->panel.order_front_regardless();
}

void StatusPanel::hide() {
    if (parts_) parts_->panel.order_out();
}

}  // namespace computer::ui
