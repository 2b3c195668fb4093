// The status panel: a small dark floating panel at the bottom right of the screen with the
// overlay text and a Stop button. Made on first show and kept for the life of its owner;
// hiding only orders it out. Non-activating, on every Space, above normal windows, and
// hidden from other processes' captures.
//
// The button's title ("Stop" or "停止") follows the language at creation and never changes;
// the text follows every update. A main-thread object: make, use and drop it there.
#pragma once

#include <optional>
#include <string>

#include "computer/ffi/appkit.h"

namespace computer::ui {

// How the status panel is made (content at the origin; it is moved when shown).
ffi::PanelSettings status_panel_settings();

class StatusPanel {
  public:
    StatusPanel() = default;

    // Shows the panel with `text` (making it on first use), placed inside the bottom-right
    // corner of the main screen's usable area; without a main screen it stays where it was.
    void show(const std::string& text);
    // Orders the panel out, if it exists.
    void hide();

  private:
    struct Parts {
        ffi::Panel panel;
        ffi::PanelControl label;
        // The button does not own its target; the panel's parts keep it alive.
        ffi::ObjcObject stop_target;
    };
    static Parts make(const std::string& text);

    std::optional<Parts> parts_;
};

}  // namespace computer::ui
