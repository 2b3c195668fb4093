#include "computer/ui/panel_screen.h"

namespace computer::ui {

void PanelScreen::show_panel(const std::string& text) {
    if (ffi::is_main_thread()) status_.show(text);
}

void PanelScreen::hide_panel() {
    if (ffi::is_main_thread()) status_.hide();
}

void PanelScreen::show_highlight(const ffi::Rect& target) {
    if (ffi::is_main_thread()) highlight_.show(target);
}

void PanelScreen::hide_highlight() {
    if (ffi::is_main_thread()) highlight_.hide();
}

}  // namespace computer::ui
