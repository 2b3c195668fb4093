// Which window and which element lie under a point.
#include "sim/engine/engine.h"

namespace sim {

const Window* Engine::window_at(Point p, std::optional<pid_t> only_pid, bool for_mouse) const {
    for (const Window* w : m_.on_screen_windows()) {
        if (only_pid && w->pid != *only_pid) continue;
        if (w->alpha <= 0) continue;
        if (for_mouse && w->panel && w->panel->ignores_mouse) continue;
        if (w->frame.contains(p.x, p.y)) return w;
    }
    return nullptr;
}

ElementId Engine::deepest_at(ElementId root, Point p) const {
    ElementId found = root;
    for (;;) {
        const Element* e = m_.element(found);
        if (!e) return found;
        ElementId next = 0;
        // Later children are drawn over earlier ones.
        for (auto it = e->children.rbegin(); it != e->children.rend() && !next; ++it) {
            const Element* child = m_.element(*it);
            if (!child) continue;
            if (child->frame) {
                if (child->frame->contains(p.x, p.y)) next = *it;
            } else if (ElementId inner = deepest_at(*it, p); inner != *it) {
                next = inner;  // a frameless group: look through it
            }
        }
        if (!next) return found;
        found = next;
    }
}

ElementId Engine::element_at(pid_t pid, Point p) const {
    const Window* w = window_at(p, pid, false);
    if (!w || !w->element) return 0;
    return deepest_at(w->element, p);
}

}  // namespace sim
