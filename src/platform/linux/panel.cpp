// This process's panels as X windows: override-redirect, so the window manager neither
// frames them nor gives them the focus, and raised above the others when ordered front.
// Labels and buttons are UTF-8 text drawn with Xft (x11_text.h) at their point size taken as
// pixels, a label cut with an ellipsis where it would not fit its frame. A panel that lets clicks
// through has an empty input shape, and (with no compositor to blend a translucent fill) is
// drawn as an outline of its frame, so what it marks stays visible. A thread of the panels'
// own reads their events: exposures redraw, a button press inside a button sends its
// selector to its target on the main queue.
// The project's headers come first: Xlib defines macros (Status, ...) that clash with them.
#include "computer/ffi/appkit.h"
#include "platform/portable/objc_access.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

#include "platform/linux/x11_display.h"
#include "platform/linux/x11_text.h"

namespace computer::ffi {

using namespace platform::linux_desktop;

namespace {

constexpr int kOutline = 3;
// A button's title: the size of AppKit's system font, which buttons use.
constexpr double kButtonFontSize = 13;

struct Control {
    std::uint64_t id = 0;
    bool button = false;
    std::string text;
    Rect frame;  // within the content, origin at the bottom left
    Color color;
    double font_size = kButtonFontSize;
    ButtonTarget click;  // for a button
};

}  // namespace

struct PanelData {
    Window window = 0;
    PanelSettings settings;
    Rect frame;
    bool visible = false;
    std::vector<Control> controls;
};

namespace {

struct Panels {
    std::mutex mutex;
    std::map<Window, PanelData*> by_window;
};

Panels& panels() {
    static Panels* p = new Panels;
    return *p;
}

unsigned long pixel_of(const Color& c) {
    auto channel = [](double v) {
        return static_cast<unsigned long>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5);
    };
    return (channel(c.red) << 16) | (channel(c.green) << 8) | channel(c.blue);
}

double screen_height() {
    std::optional<Size> size = x_screen_size();
    return size ? size->height : 0;
}

// The top-left X rectangle of an AppKit frame.
XRectangle x_rect(const Rect& frame) {
    double top = screen_height() - (frame.y + frame.height);
    return {static_cast<short>(frame.x), static_cast<short>(top),
            static_cast<unsigned short>(std::max(1.0, frame.width)),
            static_cast<unsigned short>(std::max(1.0, frame.height))};
}

// A control's rectangle within the window (top-left origin).
XRectangle control_rect(const PanelData& p, const Control& c) {
    double top = p.frame.height - (c.frame.y + c.frame.height);
    return {static_cast<short>(c.frame.x), static_cast<short>(top),
            static_cast<unsigned short>(c.frame.width),
            static_cast<unsigned short>(c.frame.height)};
}

void shape_outline(Display* display, const PanelData& p) {
    XRectangle r = x_rect(p.frame);
    XRectangle ring[4] = {
        {0, 0, r.width, kOutline},
        {0, static_cast<short>(r.height - kOutline), r.width, kOutline},
        {0, 0, kOutline, r.height},
        {static_cast<short>(r.width - kOutline), 0, kOutline, r.height},
    };
    XShapeCombineRectangles(display, p.window, ShapeBounding, 0, 0, ring, 4, ShapeSet, Unsorted);
}

// The text of each size, kept for the process's life (the panels' thread draws until its end).
XftText& text_of_size(Display* display, double size) {
    static auto* texts = new std::map<double, std::unique_ptr<XftText>>;
    std::unique_ptr<XftText>& text = (*texts)[size];
    if (!text) text = std::make_unique<XftText>(display, size);
    return *text;
}

XRenderColor render_color(const Color& c) {
    auto channel = [](double v) {
        return static_cast<unsigned short>(std::clamp(v, 0.0, 1.0) * 65535.0 + 0.5);
    };
    return {channel(c.red), channel(c.green), channel(c.blue), 0xFFFF};
}

void draw_text(Display* display, const PanelData& p, const Control& c) {
    XftText& text = text_of_size(display, c.font_size);
    XRectangle cr = control_rect(p, c);
    const int baseline = cr.y + (cr.height + text.ascent() - text.descent()) / 2;
    const std::string shown = c.button ? c.text : text.truncated(c.text, cr.width);
    // A title is centred in its button, as AppKit draws one; a label starts at its left.
    const int x = c.button ? cr.x + std::max(8, (cr.width - text.width(shown)) / 2) : cr.x;
    text.draw(p.window, render_color(c.color), x, baseline, shown, cr);
}

void draw(Display* display, const PanelData& p) {
    GC gc = XCreateGC(display, p.window, 0, nullptr);
    XRectangle r = x_rect(p.frame);
    Color fill = p.settings.background;
    if (p.settings.ignores_mouse_events) fill = fill.with_alpha(1.0);
    XSetForeground(display, gc, pixel_of(fill));
    XFillRectangle(display, p.window, gc, 0, 0, r.width, r.height);
    for (const Control& c : p.controls) {
        XRectangle cr = control_rect(p, c);
        XSetForeground(display, gc, pixel_of(c.color));
        if (c.button)
            XDrawRectangle(display, p.window, gc, cr.x, cr.y, cr.width - 1, cr.height - 1);
        draw_text(display, p, c);
    }
    XFreeGC(display, gc);
    XFlush(display);
}

void press(const PanelData& p, int x, int y) {
    for (const Control& c : p.controls) {
        if (!c.button) continue;
        XRectangle cr = control_rect(p, c);
        if (x < cr.x || y < cr.y || x >= cr.x + cr.width || y >= cr.y + cr.height) continue;
        send_click(c.click);
    }
}

void handle(Display* display, const XEvent& event) {
    Panels& all = panels();
    std::lock_guard lock(all.mutex);
    auto it = all.by_window.find(event.xany.window);
    if (it == all.by_window.end()) return;
    if (event.type == Expose && event.xexpose.count == 0) draw(display, *it->second);
    if (event.type == ButtonPress) press(*it->second, event.xbutton.x, event.xbutton.y);
}

// Reads the panels' events for the rest of the process.
void start_event_thread() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::thread([] {
            for (;;) {
                int fd = -1;
                {
                    XLock lock;
                    Display* display = x_display();
                    if (!display) return;
                    fd = ConnectionNumber(display);
                    while (XPending(display)) {
                        XEvent event;
                        XNextEvent(display, &event);
                        handle(display, event);
                    }
                }
                pollfd wait{fd, POLLIN, 0};
                ::poll(&wait, 1, 50);
            }
        }).detach();
    });
}

void create_window(PanelData& p) {
    XLock lock;
    Display* display = x_display();
    if (!display) return;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = pixel_of(p.settings.background);
    attributes.event_mask = ExposureMask | ButtonPressMask;
    XRectangle r = x_rect(p.frame);
    p.window = XCreateWindow(display, DefaultRootWindow(display), r.x, r.y, r.width, r.height, 0,
                             CopyFromParent, InputOutput, CopyFromParent,
                             CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, p.window, kPanelWindowName);
    // The window list names this process as the owner, as it does for any window.
    long pid = ::getpid();
    XChangeProperty(display, p.window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
    if (p.settings.ignores_mouse_events) {
        XserverRegion empty = XFixesCreateRegion(display, nullptr, 0);
        XFixesSetWindowShapeRegion(display, p.window, ShapeInput, 0, 0, empty);
        XFixesDestroyRegion(display, empty);
        shape_outline(display, p);
    }
    Panels& all = panels();
    std::lock_guard guard(all.mutex);
    all.by_window[p.window] = &p;
}

}  // namespace

Panel::Panel(const PanelSettings& settings) : data_(std::make_unique<PanelData>()) {
    data_->settings = settings;
    data_->frame = settings.content;
    create_window(*data_);
    start_event_thread();
}

Panel::Panel(Panel&&) noexcept = default;
Panel& Panel::operator=(Panel&&) noexcept = default;

Panel::~Panel() {
    if (!data_ || data_->window == 0) return;
    XLock lock;
    {
        Panels& all = panels();
        std::lock_guard guard(all.mutex);
        all.by_window.erase(data_->window);
    }
    XDestroyWindow(x_display(), data_->window);
    XFlush(x_display());
}

Rect Panel::frame() const {
    return data_->frame;
}

void Panel::set_frame(Rect frame, bool display) {
    // The panels' event thread draws from the same data, under the display's lock.
    XLock lock;
    data_->frame = frame;
    if (data_->window == 0) return;
    XRectangle r = x_rect(frame);
    XMoveResizeWindow(x_display(), data_->window, r.x, r.y, r.width, r.height);
    if (data_->settings.ignores_mouse_events) shape_outline(x_display(), *data_);
    if (display && data_->visible) draw(x_display(), *data_);
    XFlush(x_display());
}

void Panel::order_front_regardless() {
    XLock lock;
    data_->visible = true;
    if (data_->window == 0) return;
    XMapRaised(x_display(), data_->window);
    draw(x_display(), *data_);
}

void Panel::order_out() {
    XLock lock;
    data_->visible = false;
    if (data_->window == 0) return;
    XUnmapWindow(x_display(), data_->window);
    XFlush(x_display());
}

bool Panel::is_visible() const {
    return data_->visible && data_->window != 0;
}

PanelControl Panel::add_label(std::string_view text, Rect frame, const LabelStyle& style) {
    XLock lock;
    Control c;
    c.id = data_->controls.size() + 1;
    c.text = std::string(text);
    c.frame = frame;
    c.color = style.text_color;
    if (style.font_size > 0) c.font_size = style.font_size;
    data_->controls.push_back(std::move(c));
    return {data_->controls.back().id};
}

void Panel::set_label_text(PanelControl label, std::string_view text) {
    XLock lock;
    for (Control& c : data_->controls) {
        if (c.id == label.id) c.text = std::string(text);
    }
    if (data_->window == 0 || !data_->visible) return;
    draw(x_display(), *data_);
}

PanelControl Panel::add_button(std::string_view title, Rect frame, const ObjcObject& target,
                               std::string_view selector) {
    XLock lock;
    Control c;
    c.id = data_->controls.size() + 1;
    c.button = true;
    c.text = std::string(title);
    c.frame = frame;
    c.color = Color::white(1.0, 1.0);
    c.click = ButtonTarget{ObjcAccess::data(target), std::string(selector)};
    data_->controls.push_back(std::move(c));
    return {data_->controls.back().id};
}

}  // namespace computer::ffi
