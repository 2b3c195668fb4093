/*
 * Paints windows and the menu bar from the model onto a Canvas. paint_window hands a panel to
 * paint_panel and stops there; another window is clipped to its frame and built up in order: a
 * surface chosen by layer, Dock icons or a status title where there is no tree, a title bar, and
 * last the element tree over all of it. paint_menu_bar is called separately, once for a screen.
 * Canvas state is shared with the caller, so the clip is put back after use.
 */
#include "sim/render/window_painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sim/render/element_painter.h"
#include "sim/render/label_text.h"
#include "sim/render/palette.h"

namespace sim::render {
namespace {

RectF to_rect(const Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

// Drops the fourth component, which paint_panel passes on as opacity. A channel of 0.5 becomes
// lround(127.5) = 128, and values outside 0 to 1 are clamped.
imaging::Rgb colour_of(const double rgba[4]) {
    const auto channel = [](double v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    return {channel(rgba[0]), channel(rgba[1]), channel(rgba[2])};
}

// Whether the window's own tree draws the close, minimise and zoom buttons.
bool has_window_buttons(const Model& model, const Element& root) {
    // Looks at direct children only, and takes a close button as the sign that the tree draws all
    // three, so they are not painted twice.
    for (ElementId id : root.children) {
        const Element* child = model.element(id);
        if (child != nullptr && child->text("AXSubrole") == "AXCloseButton") return true;
    }
    return false;
}

void paint_title_bar(Canvas& canvas, const Model& model, const Window& window,
                     const Element* root) {
    const RectF f = to_rect(window.frame);
    const RectF bar{f.x, f.y, f.width, std::min(kTitleBarHeight, f.height)};
    canvas.fill_rect(bar, palette::kTitleBar);
    canvas.fill_rect({bar.x, bar.y + bar.height - 1, bar.width, 1}, palette::kWindowBorder);
    if (root == nullptr || !has_window_buttons(model, *root)) {
        const imaging::Rgb lights[] = {palette::kClose, palette::kMinimise, palette::kZoom};
        for (int i = 0; i < 3; ++i) {
            // The circles start 8, 28 and 48 points from the left edge; in a 28-point bar they sit
            // 8 points down.
            canvas.fill_ellipse({f.x + 8 + i * 20.0, bar.y + (bar.height - 12) / 2, 12, 12},
                                lights[i]);
        }
    }
    const TextStyle style{palette::kTitleText, 1.0};
    // A centred title at most 160 points narrower than the window starts at least 80 points in,
    // clear of the last circle, which ends at 60.
    const std::string title = canvas.fit_text(window.title, f.width - 160, style);
    // Measured after fitting, so a shortened title is centred by what is really drawn.
    const double width = canvas.text_width(title, style);
    canvas.draw_text(f.x + (f.width - width) / 2,
                     bar.y + (bar.height - canvas.text_height(style) * 7 / 9) / 2, title, style);
}

// The helper's panels: content frames are in AppKit's coordinates, origin at the bottom left.
void paint_panel(Canvas& canvas, const Window& window) {
    // The caller must have checked that the window has a panel.
    const PanelView& panel = *window.panel;
    const RectF f = to_rect(window.frame);
    // A panel that ignores the mouse gets square corners, and an opaque one ignores its
    // background's fourth component.
    canvas.fill_rounded_rect(f, panel.ignores_mouse ? 0.0 : 8.0, colour_of(panel.background),
                             panel.opaque ? 1.0 : panel.background[3]);
    for (const PanelControl& control : panel.controls) {
        // Flips the vertical axis: in a panel 100 high, a control at y 10 with height 20 has its
        // top at 100 - 10 - 20 = 70.
        const RectF c{f.x + control.frame.x,
                      f.y + f.height - control.frame.y - control.frame.height, control.frame.width,
                      control.frame.height};
        const TextStyle style{control.button ? palette::kText : palette::kWhite, 1.0};
        // Buttons keep 4 points free on each side. Labels go through label_shown_text, so the cut
        // follows the control's line break mode.
        const std::string text =
            control.button ? canvas.fit_text(control.text, c.width - 8, style)
                           : label_shown_text(control.text, c.width, control.line_break_mode);
        const double width = canvas.text_width(text, style);
        const double top = c.y + (c.height - canvas.text_height(style) * 7 / 9) / 2;
        if (control.button) {
            canvas.fill_rounded_rect(c, 6, imaging::Rgb{205, 205, 205});
            // Half a point in from the darker shape, with the radius reduced to match, which
            // leaves an even outline.
            canvas.fill_rounded_rect({c.x + 0.5, c.y + 0.5, c.width - 1, c.height - 1}, 5.5,
                                     imaging::Rgb{232, 232, 232});
            canvas.draw_text(c.x + (c.width - width) / 2, top, text, style);
        } else {
            canvas.draw_text(c.x, top, text, style);
        }
    }
}

// A Dock without an accessibility tree of its own shows the running applications, each as
// an icon with its initial and its name.
void paint_dock_apps(Canvas& canvas, const Model& model, const RectF& shelf) {
    std::vector<const App*> apps;
    for (const auto& [pid, app] : model.apps) {
        // Client processes, apps without a bundle id and the Dock itself get no icon.
        if (!app.client && !app.bundle_id.empty() && app.bundle_id != "com.apple.dock")
            apps.push_back(&app);
    }
    // Icons are at most 64 points and leave 2 points above and below on a low shelf: one 50 high
    // gets icons of 46.
    const double item = std::min(64.0, shelf.height - 4);
    // Centres the row: three 64-point icons on a shelf 400 wide start (400 - 192) / 2 = 104 points
    // in.
    double x = shelf.x + (shelf.width - item * static_cast<double>(apps.size())) / 2;
    for (const App* app : apps) {
        Element icon;
        icon.attributes["AXRole"] = "AXDockItem";
        icon.attributes["AXTitle"] = app->name;
        icon.frame = Rect{x, shelf.y + 2, item, item};
        // A throwaway model with this one element lets the element painter draw the icon. The id
        // passed to it must match the key used here.
        Model single;
        single.elements.emplace(1, std::move(icon));
        paint_element_tree(canvas, single, 1, 0);
        x += item;
    }
}

// The window's surface in the style of its layer: the Dock's shelf, the menu bar, or an
// ordinary window's body with its border.
void paint_surface(Canvas& canvas, const Window& window) {
    const RectF f = to_rect(window.frame);
    if (window.layer == 20) {
        canvas.fill_rounded_rect(f, 12, palette::kDock, 0.9);
    } else if (window.layer >= 24) {
        canvas.fill_rect(f, palette::kMenuBar);
    } else {
        // The whole frame in the border colour, then the body one point in, leaves the border
        // showing.
        canvas.fill_rect(f, palette::kWindowBorder);
        canvas.fill_rect({f.x + 1, f.y + 1, f.width - 2, f.height - 2}, palette::kWindow);
    }
}

}  // namespace

void paint_window(Canvas& canvas, const Model& model, const Window& window) {
    // Panels leave before the clip is changed, so they are drawn under the caller's clip.
    if (window.panel) {
        paint_panel(canvas, window);
        return;
    }
    const RectF saved = canvas.clip();
    // Intersecting keeps any narrower clip the caller set. The early return below comes before
    // set_clip, so it has nothing to restore.
    const auto inside = intersect(to_rect(window.frame), saved);
    if (!inside) return;
    canvas.set_clip(*inside);
    paint_surface(canvas, window);
    // Element id 0 stands for a window without a tree.
    const Element* root = window.element != 0 ? model.element(window.element) : nullptr;
    if (root == nullptr && window.layer == 20)
        paint_dock_apps(canvas, model, to_rect(window.frame));
    // Strictly above 24: a window at 24 gets the bar's surface but no title. The text ends 8
    // points from the right edge.
    if (root == nullptr && window.layer > 24) {  // a status item: its title at the right
        const TextStyle style{palette::kText, 1.0};
        const std::string title = canvas.fit_text(window.title, window.frame.width - 16, style);
        canvas.draw_text(
            window.frame.x + window.frame.width - 8 - canvas.text_width(title, style),
            window.frame.y + (window.frame.height - canvas.text_height(style) * 7 / 9) / 2, title,
            style);
    }
    const bool titled = root == nullptr || root->role() == "AXWindow";
    // Only layer 0 windows taller than 28 * 1.5 = 42 points get a bar; in lower ones it would take
    // up most of the frame.
    if (window.layer == 0 && titled && window.frame.height > kTitleBarHeight * 1.5) {
        paint_title_bar(canvas, model, window, root);
    }
    // Comes after the title bar so that buttons in the tree land on top of it. The root itself is
    // not painted, only its children.
    if (root != nullptr) {
        const App* owner = model.app(window.pid);
        paint_element_children(canvas, model, root->id,
                               owner != nullptr ? owner->focused_element : 0);
    }
    // Without this, whatever the caller paints next would be cut to this window.
    canvas.set_clip(saved);
}

void paint_menu_bar(Canvas& canvas, const Model& model, const Screen& screen) {
    const App* front = model.app(model.front_pid);
    // The bar fills the gap above the visible frame, but is at least 24 high: a gap of 37 gives
    // 37, none gives 24.
    const double height = std::max(screen.visible_frame.y - screen.frame.y, 24.0);
    const RectF bar{screen.frame.x, screen.frame.y, screen.frame.width, height};
    canvas.fill_rect(bar, palette::kMenuBar, 0.96);
    canvas.fill_rect({bar.x, bar.y + bar.height - 0.5, bar.width, 0.5}, palette::kSeparator);
    // The apple menu's place.
    canvas.fill_ellipse({bar.x + 16, bar.y + (height - 12) / 2, 12, 12}, palette::kText);
    // With no front application or menu, the bar and its circle are still drawn, just without
    // titles.
    if (front == nullptr || front->menu_bar == 0) return;
    // Only the bar's own items; open menus are drawn by their windows' trees.
    const Element* menu_bar = model.element(front->menu_bar);
    if (menu_bar == nullptr) return;
    for (ElementId id : menu_bar->children) {
        const Element* item = model.element(id);
        if (item == nullptr || !item->frame) continue;
        // Item frames are used as they are, in the same coordinates as the screen's frame, not
        // relative to the bar.
        const RectF f = to_rect(*item->frame);
        const TextStyle style{palette::kText, 1.0};
        canvas.draw_text(f.x + 7, f.y + (f.height - canvas.text_height(style) * 7 / 9) / 2,
                         canvas.fit_text(item->text("AXTitle"), f.width - 8, style), style);
    }
}

}  // namespace sim::render
