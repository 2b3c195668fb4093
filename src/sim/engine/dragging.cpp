// The pointer moving with the left button down: a pressed slider takes the value under the
// pointer, and a pressed scroll area's content moves with the pointer (which also ends the
// click waiting on the element that was pressed inside it).
#include <algorithm>
#include <cmath>

#include "sim/engine/engine.h"

namespace sim {

namespace {

double number_or(const Element& e, std::string_view name, double fallback) {
    const Json* v = e.attribute(name);
    return v && v->is_number() ? v->get<double>() : fallback;
}

bool integer_valued(const Element& e) {
    for (std::string_view name : {"AXValue", "AXMinValue", "AXMaxValue", "AXStep"})
        if (const Json* v = e.attribute(name); v && !v->is_number_integer()) return false;
    return true;
}

// How far along the slider the point lies, from 0 (its minimum) to 1. A vertical slider
// ("AXOrientation", else taller than wide) has its minimum at the bottom.
double fraction_at(const Element& slider, Point p) {
    const Rect& f = *slider.frame;
    const Json* orientation = slider.attribute("AXOrientation");
    bool vertical = orientation && orientation->is_string()
                        ? orientation->get<std::string>() == "AXVerticalOrientation"
                        : f.height > f.width;
    double along = vertical ? (f.y + f.height - p.y) / f.height : (p.x - f.x) / f.width;
    return std::clamp(along, 0.0, 1.0);
}

// The slider's value under the point, within "AXMinValue" … "AXMaxValue" (default 0 … 1),
// on its "AXStep" when it has one; integers stay integers.
void slide_to(Engine& engine, Element& slider, Point p) {
    if (!slider.frame || slider.frame->width <= 0 || slider.frame->height <= 0) return;
    double lo = number_or(slider, "AXMinValue", 0);
    double hi = number_or(slider, "AXMaxValue", 1);
    double value = lo + fraction_at(slider, p) * (hi - lo);
    if (const Json* step = slider.attribute("AXStep"); step && step->is_number()) {
        double s = step->get<double>();
        if (s > 0) value = std::min(hi, lo + std::round((value - lo) / s) * s);
    }
    Json stored =
        integer_valued(slider) ? Json(static_cast<std::int64_t>(std::llround(value))) : Json(value);
    const Json* before = slider.attribute("AXValue");
    if (before && *before == stored) return;
    engine.set_stored(slider, "AXValue", std::move(stored), "drag");
    engine.run_trigger(slider.id, "set:AXValue");
}

}  // namespace

void Engine::mouse_dragged(Point p) {
    if (!press_) return;
    Point last = std::exchange(press_->last, p);
    Element* e = press_->dragged ? m_.element(press_->dragged) : nullptr;
    if (!e) return;
    if (e->role() == "AXSlider") {
        slide_to(*this, *e, p);
    } else if (move_content(e->id, p.x - last.x, p.y - last.y)) {
        press_->clicked = 0;
    }
}

}  // namespace sim
