// Building one application's windows, accessibility elements and menu bar from their scene
// descriptions (docs/scene-format.md) into a model: the draft that launching an application
// or opening a window works on (launch.h).
//
// The builder checks each description as it reads it and fails with the faulty place
// ("windows[0].elements[2].role: expected a string"); on failure the draft is half built
// and is thrown away by the caller.
#pragma once

#include <string>
#include <vector>

#include "common/error.h"
#include "common/json.h"
#include "sim/model.h"
#include "sim/scene_reader.h"

namespace sim {

class ElementBuilder {
  public:
    ElementBuilder(Model& model, App& app) : model_(model), app_(app) {}

    // A window of the app (with its AXWindow element and the elements inside, unless it has
    // no accessibility), in front of the app's other windows; it becomes the focused and main
    // window unless the description says otherwise.
    common::Result<WindowId> window(const Json& source, const std::string& where);

    // The app's menu bar across the top of `screen`: the application menu (with its Quit
    // item), then `menus`.
    common::Status menu_bar(const Json& menus, const std::string& where, const Screen& screen);

    // Repetition of a generated element: its number (from 1) and the offset of its frame.
    struct Generated {
        std::int64_t n = 0;
        double dx = 0, dy = 0;
    };

  private:
    // One element and its subtree; appends its id (or those it generates) to `out`.
    common::Status element(const Json& source, const std::string& where, WindowId window,
                           ElementId parent, const Generated& gen, std::vector<ElementId>& out);
    // The stored attributes an element's description gives.
    common::Status attributes(const SceneReader& r, const std::string& role, const Generated& gen,
                              Element& e);
    // Copies of a template ({"generate": {"count", "template", "step", "nested"}}).
    common::Status generate(const SceneReader& r, WindowId window, ElementId parent,
                            std::vector<ElementId>& out);
    // `count` copies of a template whose copies differ only in "{n}" and their frames: one
    // is built and checked, the rest are copied from it.
    common::Status generate_by_cloning(const Json& tmpl, const std::string& where, WindowId window,
                                       ElementId parent, std::int64_t count, double sx, double sy,
                                       std::vector<ElementId>& out);
    // The element's behaviours ("on": trigger -> effects), checked; a generated copy's
    // effects have its number for "{n}" in their texts, as its attributes do.
    common::Status behaviours(const SceneReader& r, Element& e, const Generated& gen);
    // A window's own element and the elements inside.
    common::Status window_element(const SceneReader& r, Window& w);
    common::Status menu_bar_item(const Json& source, const std::string& where, ElementId bar,
                                 double& x, double height, std::vector<ElementId>& out);
    // A menu of the items `leading` lists (the Edit menu's standard ones), then `items`.
    common::Result<ElementId> menu(const SceneReader& r, ElementId parent, const Json& leading);
    // Copies of a menu item ({"generate": {"count", "template", "nested"}}).
    common::Status generate_items(const SceneReader& r, ElementId menu_id,
                                  std::vector<ElementId>& out);
    common::Result<ElementId> menu_item(const Json& source, const std::string& where,
                                        ElementId parent);

    Model& model_;
    App& app_;
};

}  // namespace sim
