/*
 * Looks up the parts of the desktop model by id, and makes element copies only when they are
 * needed. Batches wait in `unmade` until a lookup hits one of their ids or `make_unmade` asks for
 * them, then move into `elements`. Reading an element can therefore change both containers, even
 * through a const model. The stacking order, filtered by `on_screen`, gives the visible windows
 * front to back.
 */
#include "sim/model.h"

#include <algorithm>
#include <utility>

#include "sim/element_copies.h"

namespace sim {

const Json* Element::attribute(std::string_view name) const {
    auto it = attributes.find(name);
    return it == attributes.end() ? nullptr : &it->second;
}

std::string Element::role() const {
    return text("AXRole");
}

std::string Element::text(std::string_view name) const {
    const Json* value = attribute(name);
    // A missing attribute and one that is not a string both read as empty.
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

App* Model::app(pid_t pid) {
    auto it = apps.find(pid);
    return it == apps.end() ? nullptr : &it->second;
}
const App* Model::app(pid_t pid) const {
    auto it = apps.find(pid);
    return it == apps.end() ? nullptr : &it->second;
}
Element* Model::element(ElementId id) {
    // The const overload does the work, including making copies. The cast is valid because this
    // model is not const.
    return const_cast<Element*>(std::as_const(*this).element(id));
}
const Element* Model::element(ElementId id) const {
    auto it = elements.find(id);
    if (it != elements.end()) return &it->second;
    auto batch = std::find_if(unmade.begin(), unmade.end(),
                              [id](const UnmadeCopies& c) { return c.holds(id); });
    // Neither made nor waiting: the id is unknown or its element is gone.
    if (batch == unmade.end()) return nullptr;
    // The batch leaves the waiting list and is made whole, not just the element asked for, so it
    // cannot be made twice.
    UnmadeCopies copies = std::move(*batch);
    unmade.erase(batch);
    make_copies(copies, elements);
    it = elements.find(id);
    return it == elements.end() ? nullptr : &it->second;
}

void Model::make_unmade(const std::function<bool(const UnmadeCopies&)>& wanted) const {
    std::erase_if(unmade, [&](const UnmadeCopies& copies) {
        // An empty `wanted` selects every batch.
        if (wanted && !wanted(copies)) return false;
        make_copies(copies, elements);
        return true;
    });
}
Window* Model::window(WindowId id) {
    auto it = windows.find(id);
    return it == windows.end() ? nullptr : &it->second;
}
const Window* Model::window(WindowId id) const {
    auto it = windows.find(id);
    return it == windows.end() ? nullptr : &it->second;
}

const AppDefinition* Model::definition(std::string_view key) const {
    for (const AppDefinition& d : definitions)
        if (d.key == key) return &d;
    return nullptr;
}

bool Model::on_screen(const Window& w) const {
    if (w.minimised || w.hidden || w.other_space) return false;
    const App* owner = app(w.pid);
    // A window whose app is gone or hidden is off screen whatever its own flags say.
    if (!owner || owner->hidden) return false;
    return !owner->starting();
}

std::vector<const Window*> Model::on_screen_windows() const {
    std::vector<const Window*> out;
    for (WindowId id : stacking)
        if (const Window* w = window(id); w && on_screen(*w)) out.push_back(w);
    return out;
}

Instant Model::last_input_at(Instant now) const {
    // Without a typing run that has begun and has a positive interval, the recorded time stands;
    // the interval test also guards the division below.
    if (!typing || now < typing->from || typing->every.count() <= 0) return last_input;
    Instant end = std::min(now, typing->until);
    // The division rounds down to the last key already typed: with a key every 100 ms, 250 ms
    // after the start gives 2 * 100 = 200 ms.
    Instant last_key = typing->from + (end - typing->from) / typing->every * typing->every;
    return std::max(last_input, last_key);
}

}  // namespace sim
