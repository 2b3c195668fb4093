// Keys: menu shortcuts, the keys that edit or confirm, key triggers of the scene's
// behaviours, and the person typing.
#include <cctype>

#include "sim/engine/engine.h"
#include "sim/shortcut.h"

namespace sim {

bool Engine::press_menu_shortcut(pid_t pid, const std::string& key, std::int64_t modifiers) {
    App* app = m_.app(pid);
    if (!app || !app->menu_bar) return false;
    std::vector<ElementId> stack{app->menu_bar};
    while (!stack.empty()) {
        ElementId id = stack.back();
        stack.pop_back();
        const Element* e = m_.element(id);
        if (!e) continue;
        const Json* ch = e->attribute("AXMenuItemCmdChar");
        const Json* mods = e->attribute("AXMenuItemCmdModifiers");
        if (ch && ch->is_string() && ch->get<std::string>() == key && mods &&
            mods->is_number_integer() && mods->get<std::int64_t>() == modifiers) {
            const Json* enabled = e->attribute("AXEnabled");
            if (enabled && enabled->is_boolean() && !enabled->get<bool>()) return false;
            log({{"kind", "menu_shortcut"},
                 {"pid", pid},
                 {"element", id},
                 {"title", e->text("AXTitle")}});
            run_trigger(id, "AXPress");
            return true;
        }
        for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) stack.push_back(*it);
    }
    return false;
}

// With command, a menu shortcut (command-A selects all when no menu item has it); delete
// and return edit or confirm the focused element; then the key's trigger runs on the
// focused element and on its window.
void Engine::press_key(pid_t pid, std::uint16_t code, std::uint64_t flags) {
    App* app = m_.app(pid);
    if (!app) return;
    ElementId focused = app->focused_element;
    std::string name = key_code_name(code);
    if (flags & kFlagCommand) {
        std::int64_t modifiers = 0;
        if (flags & kFlagShift) modifiers |= kMenuShift;
        if (flags & kFlagOption) modifiers |= kMenuOption;
        if (flags & kFlagControl) modifiers |= kMenuControl;
        std::string key = name;
        if (key.size() == 1)
            key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
        bool pressed = press_menu_shortcut(pid, key, modifiers);
        if (!pressed && name == "a" && modifiers == 0) select_all(focused);
    } else if (name == "delete") {
        delete_backward(focused);
    } else if (name == "return") {
        run_trigger(focused, "AXConfirm");
    }
    std::string trigger = "key:" + key_trigger(code, flags);
    run_trigger(focused, trigger);
    if (const Element* f = m_.element(focused); f && f->window)
        if (const Window* w = m_.window(f->window); w && w->element != focused)
            run_trigger(w->element, trigger);
}

// Typed one character at a time into the front application, as a keyboard does.
void Engine::person_type(const std::string& text) {
    touch_input();
    log({{"kind", "person"}, {"action", "type"}, {"text", text}, {"pid", m_.front_pid}});
    App* app = m_.app(m_.front_pid);
    if (!app) return;
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        InputEvent e;
        e.type = "key_down";
        e.text = text.substr(i, len);
        deliver(m_.front_pid, e, true);
        i += len;
    }
}

}  // namespace sim
