// Scene descriptions made into windows, elements and menus (element_builder.h).
#include "sim/element_builder.h"

#include <algorithm>
#include <set>

#include "sim/element_copies.h"
#include "sim/engine/effects.h"
#include "sim/engine/faults.h"
#include "sim/shortcut.h"
#include "sim/values.h"

namespace sim {

namespace {

using common::Result;
using common::Status;

using Generated = ElementBuilder::Generated;

std::string substitute(std::string text, const Generated& gen) {
    return with_copy_number(std::move(text), gen.n);
}

Json substitute_value(const Json& value, const Generated& gen) {
    if (value.is_string()) return substitute(value.get<std::string>(), gen);
    return value;
}

// Every text inside, at any depth.
Json substitute_all(const Json& value, const Generated& gen) {
    if (value.is_string()) return substitute_value(value, gen);
    if (!value.is_structured()) return value;
    Json out = value;
    for (auto& item : out.items()) item.value() = substitute_all(item.value(), gen);
    return out;
}

// The Edit menu's standard items, on their standard shortcuts.
Json edit_command_items() {
    auto item = [](const char* title, const char* shortcut, const char* command) {
        return Json{
            {"title", title}, {"shortcut", shortcut}, {"on", {{"AXPress", {{{"edit", command}}}}}}};
    };
    return Json::array({item("Undo", "cmd+z", "undo"), Json{{"separator", true}},
                        item("Cut", "cmd+x", "cut"), item("Copy", "cmd+c", "copy"),
                        item("Paste", "cmd+v", "paste"),
                        item("Select All", "cmd+a", "select_all")});
}

bool is_text_role(const std::string& role) {
    return role == "AXTextField" || role == "AXTextArea" || role == "AXComboBox" ||
           role == "AXSearchField";
}

std::vector<std::string> default_actions(const std::string& role) {
    static const std::set<std::string, std::less<>> pressable = {
        "AXButton", "AXCheckBox",   "AXRadioButton",        "AXMenuItem", "AXMenuBarItem",
        "AXLink",   "AXMenuButton", "AXDisclosureTriangle", "AXTab",      "AXCell"};
    if (role == "AXPopUpButton" || role == "AXComboBox") return {"AXPress", "AXShowMenu"};
    if (pressable.contains(role)) return {"AXPress"};
    if (role == "AXSlider" || role == "AXIncrementor" || role == "AXStepper")
        return {"AXIncrement", "AXDecrement"};
    if (role == "AXTextField" || role == "AXSearchField") return {"AXConfirm"};
    if (role == "AXWindow" || role == "AXSheet" || role == "AXDialog") return {"AXRaise"};
    if (role == "AXRow") return {"AXShowMenu"};
    return {};
}

std::set<std::string, std::less<>> default_settable(const std::string& role) {
    if (is_text_role(role))
        return {"AXValue", "AXSelectedText", "AXSelectedTextRange", "AXFocused"};
    if (role == "AXSlider") return {"AXValue", "AXFocused"};
    if (role == "AXRow" || role == "AXCell" || role == "AXTab") return {"AXSelected"};
    if (role == "AXWindow" || role == "AXSheet" || role == "AXDialog")
        return {"AXMain", "AXFocused", "AXPosition", "AXSize", "AXMinimized"};
    if (role == "AXCheckBox" || role == "AXRadioButton" || role == "AXButton" ||
        role == "AXPopUpButton" || role == "AXLink")
        return {"AXFocused"};
    return {};
}

// Whether copies of `tmpl` differ only in what copying a built one can redo: "{n}" in the
// string attributes and keys, and the frame offset. Templates with generated, gone or
// focused elements, a role spelled with "{n}" or text roles (whose selection follows their
// value) are built copy by copy instead.
bool copies_by_cloning(const Json& tmpl) {
    if (!tmpl.is_object()) return false;
    for (const char* key : {"generate", "gone", "focused"})
        if (tmpl.contains(key)) return false;
    auto role = tmpl.find("role");
    if (role == tmpl.end() || !role->is_string()) return false;
    const std::string& name = role->get_ref<const std::string&>();
    if (name.find("{n}") != std::string::npos || is_text_role(name)) return false;
    if (auto attrs = tmpl.find("attributes"); attrs != tmpl.end() && attrs->is_object())
        if (attrs->contains("AXRole")) return false;
    auto children = tmpl.find("children");
    if (children == tmpl.end()) return true;
    if (!children->is_array()) return false;
    return std::all_of(children->begin(), children->end(), copies_by_cloning);
}

}  // namespace

common::Status ElementBuilder::element(const Json& source, const std::string& where,
                                       WindowId window, ElementId parent, const Generated& gen,
                                       std::vector<ElementId>& out) {
    SceneReader r(source, where);
    if (source.is_object() && source.contains("generate")) return generate(r, window, parent, out);
    TRY(r.object({"role",    "subrole",        "title",    "description", "value",
                  "enabled", "focused",        "selected", "placeholder", "frame",
                  "key",     "settable",       "actions",  "attributes",  "children",
                  "on",      "selected_range", "help",     "identifier",  "gone",
                  "faults"}));
    std::optional<std::string> role = TRY(r.string("role"));
    if (!role) return r.error("role", "missing (every element has a role)");
    if (TRY(r.boolean("gone")).value_or(false)) {
        // Its parent still lists it, but its object has been destroyed: every call on it
        // fails as for an invalid element, the way an application's stale child does.
        out.push_back(model_.next_element++);
        return {};
    }

    Element e;
    e.id = model_.next_element++;
    e.pid = app_.pid;
    e.window = window;
    e.parent = parent;
    e.key = substitute(TRY(r.string("key")).value_or(""), gen);
    e.attributes["AXRole"] = *role;
    TRY(attributes(r, *role, gen, e));
    if (auto frame = TRY(r.rect("frame")))
        e.frame = Rect{frame->x + gen.dx, frame->y + gen.dy, frame->width, frame->height};
    if (r.find("settable")) {
        for (std::string& s : TRY(r.strings("settable"))) e.settable.insert(std::move(s));
    } else {
        e.settable = default_settable(*role);
    }
    e.actions = r.find("actions") ? TRY(r.strings("actions")) : default_actions(*role);
    TRY(behaviours(r, e, gen));
    if (const Json* faults = r.find("faults")) {
        auto read = read_faults(*faults);
        if (!read) return r.error("faults", read.error());
        e.faults = std::move(*read);
    }
    if (TRY(r.boolean("focused")).value_or(false)) app_.focused_element = e.id;

    ElementId id = e.id;
    model_.elements.emplace(id, std::move(e));
    out.push_back(id);
    std::vector<ElementId> children;
    const Json* list = TRY(r.array("children"));
    for (std::size_t i = 0; i < list->size(); ++i)
        TRY(element((*list)[i], r.at("children") + "[" + std::to_string(i) + "]", window, id, gen,
                    children));
    model_.elements[id].children = std::move(children);
    return {};
}

common::Status ElementBuilder::attributes(const SceneReader& r, const std::string& role,
                                          const Generated& gen, Element& e) {
    static constexpr std::pair<std::string_view, std::string_view> texts[] = {
        {"subrole", "AXSubrole"},
        {"title", "AXTitle"},
        {"description", "AXDescription"},
        {"placeholder", "AXPlaceholderValue"},
        {"help", "AXHelp"},
        {"identifier", "AXIdentifier"}};
    for (auto [key, attribute] : texts)
        if (auto text = TRY(r.string(key)))
            e.attributes[std::string(attribute)] = substitute(*text, gen);
    if (const Json* value = r.find("value")) {
        if (auto checked = check_value(*value); !checked) return r.error("value", checked.error());
        e.attributes["AXValue"] = substitute_value(*value, gen);
    }
    e.attributes["AXEnabled"] = TRY(r.boolean("enabled")).value_or(true);
    if (auto selected = TRY(r.boolean("selected"))) e.attributes["AXSelected"] = *selected;
    if (const Json* attrs = r.find("attributes")) {
        if (!attrs->is_object()) return r.error("attributes", "expected an object");
        for (const auto& [name, value] : attrs->items()) {
            if (auto checked = check_value(value); !checked)
                return r.error("attributes." + name, checked.error());
            e.attributes[name] = substitute_value(value, gen);
        }
    }
    if (const Json* range = r.find("selected_range")) {
        if (!range->is_array() || range->size() != 2 || !(*range)[0].is_number_integer() ||
            !(*range)[1].is_number_integer())
            return r.error("selected_range", "expected [location, length] integers");
        e.attributes["AXSelectedTextRange"] =
            range_value((*range)[0].get<std::int64_t>(), (*range)[1].get<std::int64_t>());
    } else if (is_text_role(role)) {
        std::int64_t end = utf16_length(e.text("AXValue"));
        e.attributes["AXSelectedTextRange"] = range_value(end, 0);
    }
    return {};
}

common::Status ElementBuilder::behaviours(const SceneReader& r, Element& e, const Generated& gen) {
    const Json* on = r.find("on");
    if (!on) return {};
    if (!on->is_object()) return r.error("on", "expected an object of trigger: [effects]");
    for (const auto& [trigger, effects] : on->items()) {
        if (auto checked = check_effects(effects); !checked)
            return r.error("on." + trigger, checked.error());
        e.on[trigger] = gen.n ? substitute_all(effects, gen) : effects;
    }
    return {};
}

common::Status ElementBuilder::generate(const SceneReader& r, WindowId window, ElementId parent,
                                        std::vector<ElementId>& out) {
    TRY(r.object({"generate"}));
    SceneReader g(*r.find("generate"), r.at("generate"));
    TRY(g.object({"count", "template", "step", "nested"}));
    std::int64_t count = TRY(g.integer("count")).value_or(-1);
    if (count < 0 || count > 100000) return g.error("count", "expected an integer 0 … 100000");
    const Json* tmpl = g.find("template");
    if (!tmpl) return g.error("template", "missing");
    double sx = 0, sy = 0;
    if (const Json* step = g.find("step")) {
        if (!step->is_array() || step->size() != 2 || !(*step)[0].is_number() ||
            !(*step)[1].is_number())
            return g.error("step", "expected [dx, dy] numbers");
        sx = (*step)[0].get<double>();
        sy = (*step)[1].get<double>();
    }
    const bool nested = TRY(g.boolean("nested")).value_or(false);
    // Nested: each copy is the only child of the one before, and the template's own
    // children go under the innermost copy (deep trees without deep scene files).
    Json outer = *tmpl;
    if (nested && outer.is_object()) outer.erase("children");
    if (!nested && count > 1 && copies_by_cloning(*tmpl))
        return generate_by_cloning(*tmpl, g.at("template"), window, parent, count, sx, sy, out);
    ElementId at = parent;
    for (std::int64_t i = 0; i < count; ++i) {
        Generated gen{i + 1, sx * static_cast<double>(i), sy * static_cast<double>(i)};
        if (!nested) {
            TRY(element(*tmpl, g.at("template"), window, parent, gen, out));
            continue;
        }
        std::vector<ElementId> made;
        TRY(element(i + 1 == count ? *tmpl : outer, g.at("template"), window, at, gen, made));
        if (at == parent) {
            out.insert(out.end(), made.begin(), made.end());
        } else {
            model_.elements[at].children = made;
        }
        if (made.empty() || !model_.element(made.back())) break;
        at = made.back();
    }
    return {};
}

namespace {

// "listed_owner": what the window list says of the owner.
Result<ListedOwner> listed_owner(const SceneReader& r) {
    std::string listed = TRY(r.string("listed_owner")).value_or("name");
    if (listed == "name") return ListedOwner::name_and_pid;
    if (listed == "pid") return ListedOwner::pid;
    if (listed == "none") return ListedOwner::none;
    return r.error("listed_owner", "expected \"name\", \"pid\" or \"none\"");
}

}  // namespace

common::Result<WindowId> ElementBuilder::window(const Json& source, const std::string& where) {
    SceneReader r(source, where);
    TRY(r.object({"key", "id", "title", "frame", "layer", "alpha", "minimised", "hidden",
                  "other_space", "focused", "main", "accessible", "elements", "subrole", "role",
                  "on", "settable", "actions", "listed_owner"}));
    Window w;
    w.pid = app_.pid;
    std::optional<std::int64_t> id = TRY(r.integer("id"));
    if (id) {
        if (*id <= 0 || *id > 0xFFFFFFFFll) return r.error("id", "expected 1 … 4294967295");
        if (model_.windows.contains(static_cast<WindowId>(*id)))
            return r.error("id", "another window already has this id");
        w.id = static_cast<WindowId>(*id);
    } else {
        while (model_.windows.contains(model_.next_window)) ++model_.next_window;
        w.id = model_.next_window++;
    }
    w.key = TRY(r.string("key")).value_or("");
    w.title = TRY(r.string("title")).value_or("");
    std::optional<Rect> frame = TRY(r.rect("frame"));
    if (!frame) return r.error("frame", "missing");
    w.frame = *frame;
    w.layer = static_cast<int>(TRY(r.integer("layer")).value_or(0));
    w.alpha = TRY(r.number("alpha")).value_or(1.0);
    w.minimised = TRY(r.boolean("minimised")).value_or(false);
    w.hidden = TRY(r.boolean("hidden")).value_or(false);
    w.other_space = TRY(r.boolean("other_space")).value_or(false);
    w.listed_owner = TRY(listed_owner(r));
    bool accessible = TRY(r.boolean("accessible")).value_or(true);
    bool focused = TRY(r.boolean("focused")).value_or(true);
    bool main = TRY(r.boolean("main")).value_or(true);

    if (accessible) {
        TRY(window_element(r, w));
    } else if (r.find("elements")) {
        return r.error("elements", "a window without accessibility has no elements");
    }

    WindowId wid = w.id;
    app_.windows.insert(app_.windows.begin(), wid);
    model_.stacking.insert(model_.stacking.begin(), wid);
    if (w.element && !w.minimised && !w.other_space) {
        if (focused) app_.focused_window = w.element;
        if (main) app_.main_window = w.element;
    }
    model_.windows.emplace(wid, std::move(w));
    return wid;
}

common::Status ElementBuilder::window_element(const SceneReader& r, Window& w) {
    Element e;
    e.id = model_.next_element++;
    e.pid = app_.pid;
    e.window = w.id;
    e.parent = 0;
    e.key = w.key;
    e.frame = w.frame;
    std::string role = TRY(r.string("role")).value_or("AXWindow");
    e.attributes["AXRole"] = role;
    e.attributes["AXSubrole"] = TRY(r.string("subrole")).value_or("AXStandardWindow");
    e.attributes["AXEnabled"] = true;
    if (r.find("settable")) {
        for (std::string& x : TRY(r.strings("settable"))) e.settable.insert(std::move(x));
    } else {
        e.settable = default_settable("AXWindow");
    }
    e.actions = r.find("actions") ? TRY(r.strings("actions")) : default_actions("AXWindow");
    TRY(behaviours(r, e, Generated{}));
    w.element = e.id;
    model_.elements.emplace(e.id, std::move(e));
    std::vector<ElementId> children;
    const Json* list = TRY(r.array("elements"));
    for (std::size_t i = 0; i < list->size(); ++i)
        TRY(element((*list)[i], r.at("elements") + "[" + std::to_string(i) + "]", w.id, w.element,
                    Generated{}, children));
    model_.elements[w.element].children = std::move(children);
    return {};
}

common::Status ElementBuilder::menu_bar(const Json& menus, const std::string& where,
                                        const Screen& screen) {
    if (!menus.is_array()) return common::fail(common::Error(where + ": expected an array"));
    Element bar;
    bar.id = model_.next_element++;
    bar.pid = app_.pid;
    double height = std::max(screen.visible_frame.y - screen.frame.y, 24.0);
    bar.frame = Rect{screen.frame.x, screen.frame.y, screen.frame.width, height};
    bar.attributes["AXRole"] = "AXMenuBar";
    bar.attributes["AXEnabled"] = true;
    ElementId bar_id = bar.id;
    model_.elements.emplace(bar_id, std::move(bar));
    app_.menu_bar = bar_id;

    // The application menu comes first, with its Quit item, as on every Mac.
    Json app_menu = {{"title", app_.name},
                     {"items", Json::array({Json{{"title", "Quit " + app_.name},
                                                 {"shortcut", "cmd+q"},
                                                 {"on", {{"AXPress", {{{"quit", true}}}}}}}})}};
    std::vector<ElementId> items;
    double x = screen.frame.x + 40;
    TRY(menu_bar_item(app_menu, where + "(application menu)", bar_id, x, height, items));
    for (std::size_t i = 0; i < menus.size(); ++i)
        TRY(menu_bar_item(menus[i], where + "[" + std::to_string(i) + "]", bar_id, x, height,
                          items));
    model_.elements[bar_id].children = std::move(items);
    return {};
}

common::Status ElementBuilder::menu_bar_item(const Json& source, const std::string& where,
                                             ElementId bar, double& x, double height,
                                             std::vector<ElementId>& out) {
    SceneReader r(source, where);
    TRY(r.object({"title", "items", "key", "edit_commands"}));
    std::optional<std::string> title = TRY(r.string("title"));
    if (!title) return r.error("title", "missing");
    Element e;
    e.id = model_.next_element++;
    e.pid = app_.pid;
    e.parent = bar;
    e.key = TRY(r.string("key")).value_or("");
    double width = 14.0 + 8.0 * static_cast<double>(title->size());
    e.frame = Rect{x, 0, width, height};
    x += width;
    e.attributes["AXRole"] = "AXMenuBarItem";
    e.attributes["AXTitle"] = *title;
    e.attributes["AXEnabled"] = true;
    e.actions = {"AXPress", "AXCancel"};
    ElementId id = e.id;
    model_.elements.emplace(id, std::move(e));
    out.push_back(id);
    const Json leading =
        TRY(r.boolean("edit_commands")).value_or(false) ? edit_command_items() : Json::array();
    ElementId submenu = TRY(menu(r, id, leading));
    model_.elements[id].children = {submenu};
    return {};
}

common::Result<ElementId> ElementBuilder::menu(const SceneReader& r, ElementId parent,
                                               const Json& leading) {
    Element m;
    m.id = model_.next_element++;
    m.pid = app_.pid;
    m.parent = parent;
    m.attributes["AXRole"] = "AXMenu";
    m.attributes["AXEnabled"] = true;
    ElementId id = m.id;
    model_.elements.emplace(id, std::move(m));
    std::vector<ElementId> items;
    for (std::size_t i = 0; i < leading.size(); ++i)
        items.push_back(TRY(menu_item(leading[i], r.at("edit_commands"), id)));
    const Json* list = TRY(r.array("items"));
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& entry = (*list)[i];
        std::string where = r.at("items") + "[" + std::to_string(i) + "]";
        if (entry.is_object() && entry.contains("generate")) {
            TRY(generate_items(SceneReader(entry, where), id, items));
        } else {
            items.push_back(TRY(menu_item(entry, where, id)));
        }
    }
    model_.elements[id].children = std::move(items);
    return id;
}

// Copies of an item: side by side, or each the only item of the one before's submenu (the
// template's own submenu under the innermost).
common::Status ElementBuilder::generate_items(const SceneReader& r, ElementId menu_id,
                                              std::vector<ElementId>& out) {
    TRY(r.object({"generate"}));
    SceneReader g(*r.find("generate"), r.at("generate"));
    TRY(g.object({"count", "template", "nested"}));
    const bool nested = TRY(g.boolean("nested")).value_or(false);
    const std::int64_t limit = nested ? 1000 : 100000;
    std::int64_t count = TRY(g.integer("count")).value_or(-1);
    if (count < 0 || count > limit)
        return g.error("count", "expected an integer 0 … " + std::to_string(limit));
    const Json* tmpl = g.find("template");
    if (!tmpl || !tmpl->is_object()) return g.error("template", "expected a menu item");
    if (!nested) {
        for (std::int64_t n = 1; n <= count; ++n)
            out.push_back(
                TRY(menu_item(substitute_all(*tmpl, Generated{n}), g.at("template"), menu_id)));
        return {};
    }
    if (count == 0) return {};
    Json chain = substitute_all(*tmpl, Generated{count});
    for (std::int64_t n = count - 1; n >= 1; --n) {
        Json outer = substitute_all(*tmpl, Generated{n});
        outer["items"] = Json::array({std::move(chain)});
        chain = std::move(outer);
    }
    out.push_back(TRY(menu_item(chain, g.at("template"), menu_id)));
    return {};
}

common::Result<ElementId> ElementBuilder::menu_item(const Json& source, const std::string& where,
                                                    ElementId parent) {
    SceneReader r(source, where);
    TRY(r.object({"title", "shortcut", "enabled", "on", "items", "key", "separator", "checked"}));
    Element e;
    e.id = model_.next_element++;
    e.pid = app_.pid;
    e.parent = parent;
    e.key = TRY(r.string("key")).value_or("");
    e.attributes["AXRole"] = "AXMenuItem";
    e.attributes["AXEnabled"] = TRY(r.boolean("enabled")).value_or(true);
    if (TRY(r.boolean("separator")).value_or(false)) {
        e.attributes["AXTitle"] = "";
        e.attributes["AXEnabled"] = false;
    } else {
        std::optional<std::string> title = TRY(r.string("title"));
        if (!title) return r.error("title", "missing");
        e.attributes["AXTitle"] = *title;
        e.actions = {"AXPress", "AXCancel"};
    }
    if (auto checked = TRY(r.boolean("checked")))
        e.attributes["AXMenuItemMarkChar"] = *checked ? "✓" : "";
    if (auto shortcut = TRY(r.string("shortcut"))) {
        std::optional<MenuShortcut> parsed = parse_menu_shortcut(*shortcut);
        if (!parsed)
            return r.error("shortcut", "expected modifiers and one key, e.g. \"cmd+shift+s\"");
        e.attributes["AXMenuItemCmdChar"] = parsed->key;
        e.attributes["AXMenuItemCmdModifiers"] = parsed->modifiers;
    }
    TRY(behaviours(r, e, Generated{}));
    ElementId id = e.id;
    model_.elements.emplace(id, std::move(e));
    if (r.find("items")) {
        ElementId sub = TRY(menu(r, id, Json::array()));
        model_.elements[id].children = {sub};
    }
    return id;
}

}  // namespace sim

namespace sim {

common::Status ElementBuilder::generate_by_cloning(const Json& tmpl, const std::string& where,
                                                   WindowId window, ElementId parent,
                                                   std::int64_t count, double sx, double sy,
                                                   std::vector<ElementId>& out) {
    // The prototype is built, checked, into the model and taken out again: the copies take
    // the ids it had, one copy after another, as building each would give them. They are made
    // when one of them is first looked up.
    const ElementId first = model_.next_element;
    std::vector<ElementId> made;
    TRY(element(tmpl, where, window, parent, Generated{}, made));
    UnmadeCopies copies;
    auto begin = model_.elements.lower_bound(first);
    for (auto it = begin; it != model_.elements.end(); ++it) {
        copies.keyed = copies.keyed || !it->second.key.empty();
        copies.prototype.push_back(std::move(it->second));
    }
    model_.elements.erase(begin, model_.elements.end());
    copies.first = first;
    copies.size = model_.next_element - first;
    copies.count = count;
    copies.dx = sx;
    copies.dy = sy;
    copies.parent = parent;
    copies.pid = app_.pid;
    copies.window = window;
    for (std::int64_t i = 0; i < count; ++i)
        out.push_back(first + static_cast<ElementId>(i) * copies.size);
    model_.next_element = copies.end();
    model_.unmade.push_back(std::move(copies));
    return {};
}

}  // namespace sim
