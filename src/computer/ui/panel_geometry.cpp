#include "computer/ui/panel_geometry.h"

namespace computer::ui {

ffi::Rect status_panel_frame(const ffi::Rect& visible_frame, const ffi::Rect& panel_frame) {
    return {visible_frame.x + visible_frame.width - panel_frame.width - kStatusPanelInset,
            visible_frame.y + kStatusPanelInset, panel_frame.width, panel_frame.height};
}

ffi::Rect highlight_frame(const ffi::Rect& target, double primary_height) {
    return {target.x - kHighlightMargin,
            primary_height - target.y - target.height - kHighlightMargin,
            target.width + 2 * kHighlightMargin, target.height + 2 * kHighlightMargin};
}

}  // namespace computer::ui
