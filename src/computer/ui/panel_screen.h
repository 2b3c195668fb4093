// The overlay on the platform's panels: the status panel and the highlight panel of this
// process. Work that finds itself off the main thread is dropped, so a mistaken call from
// another thread can never touch a main-thread object.
#pragma once

#include "computer/ui/highlight_panel.h"
#include "computer/ui/overlay_screen.h"
#include "computer/ui/status_panel.h"

namespace computer::ui {

class PanelScreen final : public OverlayScreen {
  public:
    void show_panel(const std::string& text) override;
    void hide_panel() override;
    void show_highlight(const ffi::Rect& target) override;
    void hide_highlight() override;

  private:
    StatusPanel status_;
    HighlightPanel highlight_;
};

}  // namespace computer::ui
