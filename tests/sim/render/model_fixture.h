// A small desktop model built in code for the renderer's tests: one screen, a settings-style
// window with one control of each kind, a list, a web area with rows scrolled out of view,
// the Dock and the helper's two overlay panels.
#pragma once

#include <algorithm>
#include <string>

#include "sim/model.h"

namespace test_support {

// Fills a model by hand, taking ids from the model's own counters. Calls go from the outside in:
// app() first, then window() or panel() with its pid, then element() with the window's id. The
// lookups in between are dereferenced unchecked, so an unknown id is not allowed.
class ModelBuilder {
  public:
    ModelBuilder();

    sim::Model& model() { return model_; }

    pid_t app(const std::string& name, const std::string& bundle_id);
    sim::WindowId window(pid_t pid, const std::string& title, sim::Rect frame, int layer = 0);
    // An element of `window` under `parent` (0: the window's own element).
    sim::ElementId element(sim::WindowId window, sim::ElementId parent, const std::string& role,
                           sim::Rect frame, common::Json attributes = common::Json::object());
    // `rgba` must point to four numbers, all of which are copied.
    sim::WindowId panel(pid_t pid, sim::Rect frame, const double rgba[4], bool ignores_mouse);

  private:
    sim::Model model_;
};

// The whole fixture desktop; `settings` names the settings window, `browser` the browser's.
struct FixtureDesktop {
    // Moved out of the builder; the ids below are keys into it, so they stay valid after the move.
    sim::Model model;
    sim::WindowId settings = 0;
    sim::WindowId browser = 0;
    sim::WindowId hidden = 0;
    sim::WindowId status_panel = 0;
    sim::ElementId checked_box = 0;
};

inline ModelBuilder::ModelBuilder() {
    // The second rectangle starts below the 25 points of the menu bar and ends at 725, just above
    // the Dock window at 730.
    model_.screens.push_back(sim::Screen{{0, 0, 1280, 800}, {0, 25, 1280, 700}, 2.0});
}

inline pid_t ModelBuilder::app(const std::string& name, const std::string& bundle_id) {
    const pid_t pid = model_.next_pid++;
    sim::App app;
    app.pid = pid;
    app.name = name;
    app.bundle_id = bundle_id;
    model_.apps.emplace(pid, std::move(app));
    return pid;
}

inline sim::WindowId ModelBuilder::window(pid_t pid, const std::string& title, sim::Rect frame,
                                          int layer) {
    sim::Window w;
    w.id = model_.next_window++;
    w.pid = pid;
    w.title = title;
    w.frame = frame;
    w.layer = layer;
    sim::Element root;
    // The window's root element, under which element() hangs whatever is given parent 0.
    root.id = model_.next_element++;
    root.pid = pid;
    root.window = w.id;
    root.frame = frame;
    // Only layer 0 windows get the window role; the Dock's shelf, on layer 20, becomes a list.
    root.attributes["AXRole"] = layer == 0 ? "AXWindow" : "AXList";
    root.attributes["AXTitle"] = title;
    w.element = root.id;
    model_.elements.emplace(root.id, std::move(root));
    model_.app(pid)->windows.push_back(w.id);
    // Later windows go in front of earlier ones of their layer.
    model_.stacking.insert(model_.stacking.begin(), w.id);
    model_.windows.emplace(w.id, std::move(w));
    // `w` has been moved from, so the id is worked out from the counter, which has gone up by
    // exactly one since.
    return model_.next_window - 1;
}

inline sim::ElementId ModelBuilder::element(sim::WindowId window, sim::ElementId parent,
                                            const std::string& role, sim::Rect frame,
                                            common::Json attributes) {
    sim::Element e;
    e.id = model_.next_element++;
    e.window = window;
    e.pid = model_.window(window)->pid;
    // After this line `parent` names a real element, which the lookup at the end needs.
    if (parent == 0) parent = model_.window(window)->element;
    e.parent = parent;
    // Frames are in screen coordinates, not relative to the window or the parent.
    e.frame = frame;
    e.attributes = {{"AXRole", role}, {"AXEnabled", true}};
    // Runs after the defaults are set, so a caller can override them, as the Disabled button does
    // with AXEnabled.
    for (const auto& [name, value] : attributes.items()) e.attributes[name] = value;
    const sim::ElementId id = e.id;
    model_.elements.emplace(id, std::move(e));
    // Children keep the order in which they were added.
    model_.element(parent)->children.push_back(id);
    return id;
}

// Unlike window(), makes no root element: the content lives in the PanelView, which shares the
// window's id. Elements cannot be added under parent 0 here.
inline sim::WindowId ModelBuilder::panel(pid_t pid, sim::Rect frame, const double rgba[4],
                                         bool ignores_mouse) {
    sim::Window w;
    w.id = model_.next_window++;
    w.pid = pid;
    w.frame = frame;
    w.layer = 25;
    sim::PanelView view;
    view.id = w.id;
    std::copy(rgba, rgba + 4, view.background);
    view.ignores_mouse = ignores_mouse;
    w.panel = view;
    model_.stacking.insert(model_.stacking.begin(), w.id);
    model_.app(pid)->windows.push_back(w.id);
    model_.windows.emplace(w.id, std::move(w));
    return model_.next_window - 1;
}

// Builds from back to front, since each new window goes to the start of the stacking list: the
// Dock, the browser, the settings window overlapping it, the minimised window, then the two
// overlay panels. Moving a block changes what covers what.
inline FixtureDesktop fixture_desktop() {
    ModelBuilder b;
    FixtureDesktop out;

    const pid_t dock = b.app("Dock", "com.apple.dock");
    const sim::WindowId shelf = b.window(dock, "Dock", {340, 730, 600, 66}, 20);
    const char* apps[] = {"Finder", "Notes", "Settings", "Browser", "Mail"};
    for (int i = 0; i < 5; ++i) {
        // Items are 56 wide at steps of 60, so they stand at 350, 410, 470, 530 and 590 with gaps
        // of 4.
        b.element(shelf, 0, "AXDockItem", {350.0 + i * 60, 734, 56, 58}, {{"AXTitle", apps[i]}});
    }

    const pid_t browser = b.app("Browser", "com.example.browser");
    out.browser = b.window(browser, "Example Domain - Browser", {40, 60, 560, 480});
    const sim::ElementId web =
        b.element(out.browser, 0, "AXWebArea", {40, 130, 560, 410}, {{"AXTitle", "Example"}});
    b.element(out.browser, 0, "AXTextField", {120, 96, 400, 24},
              {{"AXValue", "https://example.com/"}});
    b.element(out.browser, web, "AXHeading", {60, 140, 400, 28}, {{"AXTitle", "Example Domain"}});
    for (int i = 0; i < 40; ++i) {  // rows 0..29 fit, the rest are scrolled away below
        // The link has no title of its own; its text is in the static text child with the same
        // frame. Row index 29 ends at 180 + 30 × 12 = 540, exactly the bottom of the web area.
        const sim::ElementId link =
            b.element(out.browser, web, "AXLink", {60, 180.0 + i * 12, 300, 12}, {});
        b.element(out.browser, link, "AXStaticText", {60, 180.0 + i * 12, 300, 12},
                  {{"AXValue", "Result row " + std::to_string(i + 1)}});
    }

    const pid_t settings = b.app("Settings", "com.example.settings");
    out.settings = b.window(settings, "General", {420, 80, 800, 500});
    b.element(out.settings, 0, "AXStaticText", {440, 124, 200, 20}, {{"AXValue", "Name:"}});
    const sim::ElementId name = b.element(out.settings, 0, "AXTextField", {540, 122, 240, 24},
                                          {{"AXValue", "Ada Lovelace"}});
    b.element(out.settings, 0, "AXSearchField", {800, 122, 200, 24},
              {{"AXValue", ""}, {"AXPlaceholderValue", "Search settings"}});
    // The value is plain text in the model; the subrole is what marks the field as secure.
    b.element(out.settings, 0, "AXTextField", {540, 156, 240, 24},
              {{"AXValue", "hunter2"}, {"AXSubrole", "AXSecureTextField"}});
    out.checked_box = b.element(out.settings, 0, "AXCheckBox", {540, 190, 240, 20},
                                {{"AXTitle", "Enable notifications"}, {"AXValue", 1}});
    b.element(out.settings, 0, "AXCheckBox", {540, 214, 240, 20},
              {{"AXTitle", "Start at login"}, {"AXValue", 0}});
    b.element(out.settings, 0, "AXRadioButton", {540, 240, 100, 20},
              {{"AXTitle", "Light"}, {"AXValue", 1}});
    b.element(out.settings, 0, "AXRadioButton", {650, 240, 100, 20},
              {{"AXTitle", "Dark"}, {"AXValue", 0}});
    b.element(out.settings, 0, "AXPopUpButton", {540, 270, 160, 24}, {{"AXValue", "Every hour"}});
    // The value lies three quarters of the way between the two limits.
    b.element(out.settings, 0, "AXSlider", {540, 306, 240, 20},
              {{"AXValue", 75}, {"AXMinValue", 0}, {"AXMaxValue", 100}});
    b.element(
        out.settings, 0, "AXTextArea", {540, 336, 300, 70},
        {{"AXValue",
          "Notes about this Mac.\nA second line of text that is long enough to wrap around."}});
    // The list is 120 high and a row 24, so five rows fill it (160 to 280) and the last three lie
    // below its edge. The selected one is "Row 2", index 1.
    const sim::ElementId list = b.element(out.settings, 0, "AXList", {860, 160, 330, 120});
    for (int i = 0; i < 8; ++i) {
        b.element(out.settings, list, "AXRow", {860, 160.0 + i * 24, 330, 24},
                  {{"AXTitle", "Row " + std::to_string(i + 1)}, {"AXSelected", i == 1}});
    }
    b.element(out.settings, 0, "AXButton", {1000, 540, 90, 26}, {{"AXTitle", "Cancel"}});
    b.element(out.settings, 0, "AXButton", {1100, 540, 90, 26},
              {{"AXTitle", "Save"}, {"AXSubrole", "AXDefaultButton"}});
    b.element(out.settings, 0, "AXButton", {880, 540, 100, 26},
              {{"AXTitle", "Disabled"}, {"AXEnabled", false}});
    // Puts the focus in the name field, the first text field of this window.
    b.model().app(settings)->focused_element = name;

    // A minimised window: in the model, never in a picture.
    out.hidden = b.window(settings, "Minimised", {100, 100, 300, 200});
    b.model().window(out.hidden)->minimised = true;

    // Menu bar of the front app.
    b.model().front_pid = settings;
    // Built by hand because element() needs a window, while the menu bar belongs to the
    // application.
    sim::Element bar;
    bar.id = b.model().next_element++;
    bar.pid = settings;
    bar.frame = sim::Rect{0, 0, 1280, 25};
    bar.attributes["AXRole"] = "AXMenuBar";
    double x = 40;
    for (const char* title : {"Settings", "File", "Edit", "View"}) {
        sim::Element item;
        item.id = b.model().next_element++;
        item.pid = settings;
        item.parent = bar.id;
        // Each width follows the title's length: "Settings" takes 14 + 8 × 8 = 78, so "File"
        // starts at 118, takes 46, and "Edit" starts at 164.
        const double width = 14.0 + 8.0 * std::string(title).size();
        item.frame = sim::Rect{x, 0, width, 25};
        x += width;
        item.attributes = {{"AXRole", "AXMenuBarItem"}, {"AXTitle", title}};
        // Recorded before the item is moved into the model on the next line.
        bar.children.push_back(item.id);
        b.model().elements.emplace(item.id, std::move(item));
    }
    b.model().app(settings)->menu_bar = bar.id;
    // Comes last, since the children must be listed and the id read before `bar` is moved from.
    b.model().elements.emplace(bar.id, std::move(bar));

    // The helper's overlay: the status panel at the bottom right and a highlight.
    const pid_t helper = b.app("nivra-screen-helper", "");
    b.model().app(helper)->client = true;
    const double dark[4] = {0.12, 0.12, 0.12, 0.92};
    out.status_panel = b.panel(helper, {864, 644, 400, 40}, dark, false);
    sim::Window& status = *b.model().window(out.status_panel);
    // Control frames are relative to the panel: (12, 11) in a panel at (864, 644) is (876, 655) on
    // the screen.
    status.panel->controls.push_back({1,
                                      false,
                                      "kov is using Settings \u00B7 Clicking \u201CSave\u201D",
                                      {12, 11, 310, 18},
                                      12.5});
    status.panel->controls.push_back({2, true, "Stop", {328, 6, 62, 28}, 12.5});
    const double blue[4] = {0.0, 0.48, 1.0, 0.28};
    // Surrounds the Save button with a margin of 3 points on each side: 1100 - 3 = 1097, 90 + 6 =
    // 96 and 26 + 6 = 32. If the button moves, this frame must move with it.
    b.panel(helper, {1097, 537, 96, 32}, blue, true);

    out.model = std::move(b.model());
    return out;
}

}  // namespace test_support
