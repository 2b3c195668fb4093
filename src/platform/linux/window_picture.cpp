#include "platform/linux/window_picture.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/linux/x11_display.h"

namespace platform::linux_desktop {

namespace {

struct ImageDeleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
using Image = std::unique_ptr<XImage, ImageDeleter>;

// A rectangle in the root window's coordinates.
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

// How a window's pixels hold their colours. Pictures read from a pixmap carry no visual, so
// the masks come from the window's.
struct Channels {
    unsigned long red = 0, green = 0, blue = 0;
    bool alpha = false;  // a 32-bit window: premultiplied alpha in the top byte
};

bool has_composite() {
    static const bool present = [] {
        Display* display = x_display();
        int event = 0, error = 0, major = 0, minor = 2;
        // Naming a window's pixmap came with version 0.2.
        return XCompositeQueryExtension(display, &event, &error) &&
               XCompositeQueryVersion(display, &major, &minor) && (major > 0 || minor >= 2);
    }();
    return present;
}

// The pixmap the server keeps a redirected window's content in, for one read. Naming a window
// no one redirected fails (an error the display's handler ignores), and so does reading it.
class WindowPixmap {
  public:
    explicit WindowPixmap(Window window)
        : id_(has_composite() ? XCompositeNameWindowPixmap(x_display(), window) : 0) {}
    ~WindowPixmap() {
        if (id_) XFreePixmap(x_display(), id_);
    }
    WindowPixmap(const WindowPixmap&) = delete;
    WindowPixmap& operator=(const WindowPixmap&) = delete;
    Pixmap id() const { return id_; }

  private:
    Pixmap id_;
};

Image read(Drawable drawable, int x, int y, int width, int height) {
    if (drawable == 0 || width <= 0 || height <= 0) return nullptr;
    return Image(XGetImage(x_display(), drawable, x, y, unsigned(width), unsigned(height),
                           AllPlanes, ZPixmap));
}

std::optional<Area> area_of(Window window, XWindowAttributes& attributes) {
    std::optional<XViewable> viewable = x_viewable(window);
    if (!viewable) return std::nullopt;
    attributes = viewable->attributes;
    return Area{viewable->x, viewable->y, attributes.width, attributes.height};
}

Channels channels_of(const XWindowAttributes& attributes) {
    const Visual* visual = attributes.visual;
    return {visual->red_mask, visual->green_mask, visual->blue_mask, attributes.depth == 32};
}

int shift_of(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Paints `image` into `picture` with its top-left corner at (`left`, `top`) of the picture,
// clipped to the picture.
void paint(RgbPicture& picture, XImage& image, const Channels& channels, int left, int top) {
    const int shifts[3] = {shift_of(channels.red), shift_of(channels.green),
                           shift_of(channels.blue)};
    const unsigned long masks[3] = {channels.red, channels.green, channels.blue};
    for (int y = std::max(0, -top); y < image.height && top + y < picture.height; ++y) {
        for (int x = std::max(0, -left); x < image.width && left + x < picture.width; ++x) {
            const unsigned long pixel = XGetPixel(&image, x, y);
            const unsigned cover = channels.alpha ? (pixel >> 24) & 0xFF : 0xFF;
            std::uint8_t* out =
                &picture.rgb[(std::size_t(top + y) * picture.width + (left + x)) * 3];
            for (int c = 0; c < 3; ++c) {
                const unsigned value = unsigned((pixel & masks[c]) >> shifts[c]);
                out[c] = static_cast<std::uint8_t>(value + out[c] * (255 - cover) / 255);
            }
        }
    }
}

// The child of the root that holds `window` (itself without a window manager, its frame with
// one).
Window top_level_of(Window window) {
    Window root = DefaultRootWindow(x_display());
    for (;;) {
        Window unused = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(x_display(), window, &unused, &parent, &children, &count)) return window;
        if (children) XFree(children);
        if (parent == root || parent == 0) return window;
        window = parent;
    }
}

// The root's children, bottom to top.
std::vector<Window> root_children() {
    Window unused = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> out;
    if (XQueryTree(x_display(), DefaultRootWindow(x_display()), &unused, &parent, &children,
                   &count) &&
        children) {
        out.assign(children, children + count);
        XFree(children);
    }
    return out;
}

// The window's own content from its top-level window's pixmap (which includes its border and,
// with a window manager, the frame around the window).
std::optional<RgbPicture> redirected_content(Window window, const XWindowAttributes& attributes) {
    const Window top = top_level_of(window);
    XWindowAttributes top_attributes{};
    if (!XGetWindowAttributes(x_display(), top, &top_attributes)) return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(x_display(), window, top, 0, 0, &x, &y, &child);
    WindowPixmap pixmap(top);
    Image image = read(pixmap.id(), x + top_attributes.border_width,
                       y + top_attributes.border_width, attributes.width, attributes.height);
    if (!image) return std::nullopt;
    RgbPicture picture{
        attributes.width, attributes.height,
        std::vector<std::uint8_t>(std::size_t(attributes.width) * attributes.height * 3)};
    paint(picture, *image, channels_of(attributes), 0, 0);
    return picture;
}

bool overlaps(const Area& a, const Area& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// Paints the application's override-redirect windows stacked above `window`'s top-level one
// where they overlap it, lowest first.
void compose_popups(RgbPicture& picture, Window window, const Area& area) {
    const pid_t owner = x_window_pid(window);
    if (owner == 0) return;
    std::vector<Window> stack = root_children();
    auto above = std::find(stack.begin(), stack.end(), top_level_of(window));
    if (above == stack.end()) return;
    for (auto it = above + 1; it != stack.end(); ++it) {
        XWindowAttributes attributes{};
        std::optional<Area> popup = area_of(*it, attributes);
        if (!popup || !attributes.override_redirect || !overlaps(*popup, area)) continue;
        if (x_window_pid(*it) != owner) continue;
        WindowPixmap pixmap(*it);
        Image image = read(pixmap.id(), attributes.border_width, attributes.border_width,
                           popup->width, popup->height);
        // A popup no one redirected is on the screen as it is.
        if (!image) image = read(*it, 0, 0, popup->width, popup->height);
        if (image)
            paint(picture, *image, channels_of(attributes), popup->x - area.x, popup->y - area.y);
    }
}

// The process's overlay panels that overlap `area`.
std::vector<Window> panels_over(const Area& area, pid_t owner) {
    std::vector<Window> out;
    if (owner <= 0) return out;
    for (Window candidate : root_children()) {
        XWindowAttributes attributes{};
        std::optional<Area> at = area_of(candidate, attributes);
        if (!at || !attributes.override_redirect || !overlaps(*at, area)) continue;
        if (x_window_pid(candidate) != owner) continue;
        char* name = nullptr;
        if (XFetchName(x_display(), candidate, &name) && name) {
            if (std::strcmp(name, kPanelWindowName) == 0) out.push_back(candidate);
            XFree(name);
        }
    }
    return out;
}

// What X gives of an unredirected window: its visible part as it is on the screen (where other
// windows cover it, nothing of its own). The panels of `owner` over it are unmapped for the
// read and mapped again in their place in the stacking order; the application is given a
// moment to repaint what they uncover, as X only asks it to (its owner's event loop redraws
// the panels when they are exposed again). `pictured` is set to the area the picture shows.
std::optional<RgbPicture> screen_content(Window window, const XWindowAttributes& attributes,
                                         const Area& area, pid_t owner, Area& pictured) {
    std::vector<Window> panels = panels_over(area, owner);
    for (Window panel : panels) XUnmapWindow(x_display(), panel);
    if (!panels.empty()) {
        XSync(x_display(), False);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    Image image = read(window, 0, 0, area.width, area.height);
    Channels channels = channels_of(attributes);
    pictured = area;
    if (!image) {
        // X reads a window only while it lies wholly on the screen; a window partly off it
        // is read as the part of the screen it covers.
        Screen* screen = DefaultScreenOfDisplay(x_display());
        const int left = std::max(area.x, 0), top = std::max(area.y, 0);
        const int right = std::min(area.x + area.width, WidthOfScreen(screen));
        const int bottom = std::min(area.y + area.height, HeightOfScreen(screen));
        image = read(DefaultRootWindow(x_display()), left, top, right - left, bottom - top);
        pictured = {left, top, right - left, bottom - top};
        channels = {image ? image->red_mask : 0, image ? image->green_mask : 0,
                    image ? image->blue_mask : 0, false};
    }
    for (Window panel : panels) XMapWindow(x_display(), panel);
    XSync(x_display(), False);
    if (!image) return std::nullopt;
    RgbPicture picture{image->width, image->height,
                       std::vector<std::uint8_t>(std::size_t(image->width) * image->height * 3)};
    paint(picture, *image, channels, 0, 0);
    return picture;
}

}  // namespace

bool redirect_windows_offscreen() {
    XLock lock;
    if (!x_display() || !has_composite()) return false;
    // Automatic: the server itself keeps drawing the screen from the pixmaps, so nothing
    // changes on screen and no compositing manager is needed. A compositing manager's own
    // (manual) redirection coexists with it.
    XCompositeRedirectSubwindows(x_display(), DefaultRootWindow(x_display()),
                                 CompositeRedirectAutomatic);
    XSync(x_display(), False);
    return true;
}

std::optional<RgbPicture> window_picture(Window window, pid_t panels_owner) {
    XLock lock;
    if (!x_display()) return std::nullopt;
    XWindowAttributes attributes{};
    std::optional<Area> area = area_of(window, attributes);
    if (!area) return std::nullopt;
    std::optional<RgbPicture> picture = redirected_content(window, attributes);
    Area pictured = *area;
    if (!picture) picture = screen_content(window, attributes, *area, panels_owner, pictured);
    // The popups over an unredirected window are on the screen, but a read of the window
    // itself leaves them out as it does any window over it.
    if (picture) compose_popups(*picture, window, pictured);
    return picture;
}

}  // namespace platform::linux_desktop
