// Scroll areas: the wheel under the pointer and a drag inside one move its content, which
// is every element below the area. The content stops at its ends: its top never comes
// below the area's top nor its bottom above the area's bottom (the same sideways), so
// content that fits does not move. Moved elements keep their frames in screen points, so
// rows leave and enter the window as a walk of the tree sees them.
#include <algorithm>
#include <optional>

#include "sim/engine/engine.h"

namespace sim {

namespace {

// Points the content moves per wheel line.
constexpr double kLinePoints = 10;

// The union of the frames below `id`.
std::optional<Rect> content_bounds(const Model& m, ElementId id) {
    std::optional<Rect> out;
    const Element* e = m.element(id);
    if (!e) return out;
    for (ElementId child : e->children) {
        const Element* c = m.element(child);
        if (!c) continue;
        std::optional<Rect> inner = content_bounds(m, child);
        for (const std::optional<Rect>& r : {c->frame, inner}) {
            if (!r) continue;
            if (!out) {
                out = *r;
                continue;
            }
            double right = std::max(out->x + out->width, r->x + r->width);
            double bottom = std::max(out->y + out->height, r->y + r->height);
            out->x = std::min(out->x, r->x);
            out->y = std::min(out->y, r->y);
            out->width = right - out->x;
            out->height = bottom - out->y;
        }
    }
    return out;
}

// How far content from `lo` to `hi` may move by `delta` inside a view from `start` to `end`.
double allowed(double delta, double lo, double hi, double start, double end) {
    return std::clamp(delta, std::min(0.0, end - hi), std::max(0.0, start - lo));
}

void move_below(Model& m, ElementId id, double dx, double dy) {
    Element* e = m.element(id);
    if (!e) return;
    for (ElementId child : e->children) {
        if (Element* c = m.element(child); c && c->frame) {
            c->frame->x += dx;
            c->frame->y += dy;
        }
        move_below(m, child, dx, dy);
    }
}

}  // namespace

bool Engine::move_content(ElementId area, double dx, double dy) {
    const Element* e = m_.element(area);
    std::optional<Rect> content = content_bounds(m_, area);
    if (!e || !e->frame || !content) return false;
    const Rect& view = *e->frame;
    dx = allowed(dx, content->x, content->x + content->width, view.x, view.x + view.width);
    dy = allowed(dy, content->y, content->y + content->height, view.y, view.y + view.height);
    if (dx == 0 && dy == 0) return false;
    move_below(m_, area, dx, dy);
    log({{"kind", "scrolled"}, {"pid", e->pid}, {"element", area}, {"by", Json::array({dx, dy})}});
    return true;
}

void Engine::scroll_at(pid_t pid, Point p, std::int64_t vertical, std::int64_t horizontal,
                       bool hid) {
    const Window* w = window_at(p, hid ? std::nullopt : std::optional<pid_t>(pid), true);
    if (!w || !w->element) return;
    for (ElementId id = deepest_at(w->element, p); id;) {
        const Element* e = m_.element(id);
        if (!e) return;
        if (e->role() == "AXScrollArea") {
            // Wheel up (positive) shows what is above: the content moves down.
            move_content(id, static_cast<double>(horizontal) * kLinePoints,
                         static_cast<double>(vertical) * kLinePoints);
            return;
        }
        id = e->parent;
    }
}

}  // namespace sim
