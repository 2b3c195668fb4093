#include "platform/wayland/panel_layout.h"

namespace platform::wayland {

namespace {

using computer::ffi::Color;
using computer::ffi::Rect;

// A control's rectangle with its top measured from the panel's top.
Rect top_left(const Rect& frame, const Rect& control) {
    return {control.x, frame.height - (control.y + control.height), control.width, control.height};
}

void set_color(cairo_t* cr, const Color& c) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

void paint_control(cairo_t* cr, const Rect& frame, const PanelControlData& c) {
    const Rect r = top_left(frame, c.frame);
    set_color(cr, c.color);
    if (c.button) {
        cairo_set_line_width(cr, 1);
        cairo_rectangle(cr, r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1);
        cairo_stroke(cr);
    }
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, c.font_size);
    cairo_move_to(cr, r.x + (c.button ? 8 : 0), r.y + r.height / 2 + c.font_size * 0.35);
    cairo_show_text(cr, c.text.c_str());
}

}  // namespace

void paint_panel(cairo_t* cr, const computer::ffi::PanelSettings& settings,
                 const computer::ffi::Rect& frame, const std::vector<PanelControlData>& controls) {
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (settings.ignores_mouse_events) {
        // An outline: the window it marks shows through the middle.
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        cairo_paint(cr);
        set_color(cr, settings.background.with_alpha(1.0));
        cairo_set_line_width(cr, kOutline);
        cairo_rectangle(cr, kOutline / 2, kOutline / 2, frame.width - kOutline,
                        frame.height - kOutline);
        cairo_stroke(cr);
        return;
    }
    set_color(cr, settings.background);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (const PanelControlData& c : controls) paint_control(cr, frame, c);
}

const PanelControlData* button_at(const std::vector<PanelControlData>& controls,
                                  const computer::ffi::Rect& frame, double x, double y) {
    for (const PanelControlData& c : controls) {
        if (!c.button) continue;
        const Rect r = top_left(frame, c.frame);
        if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height) return &c;
    }
    return nullptr;
}

}  // namespace platform::wayland
