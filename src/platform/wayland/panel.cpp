// This process's panels as layer-shell surfaces on the compositor's overlay layer: above every
// window, never given the keyboard, placed by margins from the output's top left corner. Labels
// and buttons are drawn with cairo into shared memory. A panel that lets clicks through has an
// empty input region and is drawn as an outline of its frame, so what it marks stays visible.
// A thread of the panels' own reads the compositor's events on their connection: a surface's
// first configure draws it, a button press inside a button sends its selector to its target on
// the main queue. Panels are unmapped while the capture tool takes a picture (overlay_hold.h).
#include <cairo.h>
#include <wlr-layer-shell-unstable-v1-client-protocol.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "computer/ffi/appkit.h"
#include "platform/portable/objc_access.h"
#include "platform/wayland/overlay_hold.h"
#include "platform/wayland/panel_layout.h"
#include "platform/wayland/wayland_client.h"

namespace computer::ffi {

using platform::wayland::PanelControlData;

struct PanelData {
    PanelSettings settings;
    Rect frame;
    bool visible = false;
    std::vector<PanelControlData> controls;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    std::unique_ptr<platform::wayland::ShmBuffer> buffer;
    bool configured = false;
};

namespace {

using namespace platform::wayland;

// Every panel and the connection they share; all under `mutex`, the event thread included.
struct Panels {
    std::recursive_mutex mutex;
    std::unique_ptr<WaylandClient> client;
    wl_pointer* pointer = nullptr;
    std::set<PanelData*> all;
    wl_surface* under_pointer = nullptr;
    double pointer_x = 0, pointer_y = 0;
    bool held_hidden = false;
};

Panels& panels();

double screen_height() {
    Panels& p = panels();
    if (!p.client || p.client->outputs().empty()) return 0;
    return p.client->outputs().front().height;
}

void draw(PanelData& p) {
    Panels& all = panels();
    const int width = std::max(1, int(p.frame.width)), height = std::max(1, int(p.frame.height));
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    if (!p.buffer || p.buffer->width() != width || p.buffer->height() != height) {
        auto made =
            ShmBuffer::make(all.client->shm(), WL_SHM_FORMAT_ARGB8888, width, height, stride);
        if (!made) return;
        p.buffer = std::move(*made);
    }
    cairo_surface_t* target = cairo_image_surface_create_for_data(
        p.buffer->pixels(), CAIRO_FORMAT_ARGB32, width, height, stride);
    cairo_t* cr = cairo_create(target);
    paint_panel(cr, p.settings, p.frame, p.controls);
    cairo_destroy(cr);
    cairo_surface_destroy(target);
    wl_surface_attach(p.surface, p.buffer->buffer(), 0, 0);
    wl_surface_damage(p.surface, 0, 0, width, height);
    wl_surface_commit(p.surface);
}

void place(PanelData& p) {
    const double top = screen_height() - (p.frame.y + p.frame.height);
    zwlr_layer_surface_v1_set_size(p.layer, std::uint32_t(std::max(1.0, p.frame.width)),
                                   std::uint32_t(std::max(1.0, p.frame.height)));
    zwlr_layer_surface_v1_set_margin(p.layer, int(top), 0, 0, int(p.frame.x));
}

void on_configure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t,
                  std::uint32_t) {
    auto* p = static_cast<PanelData*>(data);
    std::lock_guard lock(panels().mutex);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    p->configured = true;
    draw(*p);
}

void on_closed(void*, zwlr_layer_surface_v1*) {}

const zwlr_layer_surface_v1_listener kLayerListener = {on_configure, on_closed};

void map(PanelData& p) {
    Panels& all = panels();
    if (p.surface || !all.client || !all.client->layer_shell() || !all.client->compositor()) return;
    p.surface = wl_compositor_create_surface(all.client->compositor());
    p.layer =
        zwlr_layer_shell_v1_get_layer_surface(all.client->layer_shell(), p.surface, nullptr,
                                              ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "nivra-overlay");
    zwlr_layer_surface_v1_add_listener(p.layer, &kLayerListener, &p);
    zwlr_layer_surface_v1_set_anchor(
        p.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    zwlr_layer_surface_v1_set_exclusive_zone(p.layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(p.layer, 0);
    if (p.settings.ignores_mouse_events) {
        wl_region* empty = wl_compositor_create_region(all.client->compositor());
        wl_surface_set_input_region(p.surface, empty);
        wl_region_destroy(empty);
    }
    place(p);
    p.configured = false;
    wl_surface_commit(p.surface);
    wl_display_flush(all.client->display());
}

void unmap(PanelData& p) {
    if (!p.surface) return;
    zwlr_layer_surface_v1_destroy(p.layer);
    wl_surface_destroy(p.surface);
    p.layer = nullptr;
    p.surface = nullptr;
    p.buffer.reset();
    if (panels().under_pointer) panels().under_pointer = nullptr;
    wl_display_flush(panels().client->display());
}

// The panel's state on screen follows `visible`, unless a capture holds every panel off it.
void update(PanelData& p) {
    if (p.visible && !panels().held_hidden) {
        map(p);
    } else {
        unmap(p);
    }
}

void pointer_enter(void*, wl_pointer*, std::uint32_t, wl_surface* surface, wl_fixed_t x,
                   wl_fixed_t y) {
    Panels& all = panels();
    std::lock_guard lock(all.mutex);
    all.under_pointer = surface;
    all.pointer_x = wl_fixed_to_double(x);
    all.pointer_y = wl_fixed_to_double(y);
}
void pointer_leave(void*, wl_pointer*, std::uint32_t, wl_surface*) {
    Panels& all = panels();
    std::lock_guard lock(all.mutex);
    all.under_pointer = nullptr;
}
void pointer_motion(void*, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    Panels& all = panels();
    std::lock_guard lock(all.mutex);
    all.pointer_x = wl_fixed_to_double(x);
    all.pointer_y = wl_fixed_to_double(y);
}
void pointer_button(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t,
                    std::uint32_t state) {
    if (state != WL_POINTER_BUTTON_STATE_PRESSED) return;
    Panels& all = panels();
    std::lock_guard lock(all.mutex);
    for (PanelData* p : all.all) {
        if (p->surface != all.under_pointer || !p->surface) continue;
        if (const PanelControlData* c =
                button_at(p->controls, p->frame, all.pointer_x, all.pointer_y))
            send_click(c->click);
    }
}
void pointer_axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}

const wl_pointer_listener kPointerListener = {
    pointer_enter, pointer_leave, pointer_motion, pointer_button, pointer_axis,
    nullptr,       nullptr,       nullptr,        nullptr,        nullptr};

// Answered by the compositor once it has taken every request sent before it.
struct Synced {
    std::mutex mutex;
    std::condition_variable done;
    bool answered = false;
};

// `data` is the waiter's share of the state, which outlives a waiter that gave up.
void on_synced(void* data, wl_callback* callback, std::uint32_t) {
    std::unique_ptr<std::shared_ptr<Synced>> s(static_cast<std::shared_ptr<Synced>*>(data));
    wl_callback_destroy(callback);
    std::lock_guard lock((*s)->mutex);
    (*s)->answered = true;
    (*s)->done.notify_all();
}

const wl_callback_listener kSyncListener = {on_synced};

void hold_hidden(bool hidden) {
    Panels& all = panels();
    if (!all.client) return;
    auto synced = std::make_shared<Synced>();
    {
        std::lock_guard lock(all.mutex);
        all.held_hidden = hidden;
        for (PanelData* p : all.all) update(*p);
        if (!hidden) return;
        wl_callback_add_listener(wl_display_sync(all.client->display()), &kSyncListener,
                                 new std::shared_ptr<Synced>(synced));
        wl_display_flush(all.client->display());
    }
    // Off the screen means the compositor has taken the unmapping; the event thread reads its
    // answer. A compositor that does not answer in time leaves the picture as it is.
    std::unique_lock lock(synced->mutex);
    synced->done.wait_for(lock, std::chrono::seconds(1), [&] { return synced->answered; });
}

// The seat has a pointer only once some device is one (on a desktop without devices, the
// helper's own virtual pointer); asking for it before is an error.
void seat_capabilities(void*, wl_seat* seat, std::uint32_t capabilities) {
    Panels& all = panels();
    std::lock_guard lock(all.mutex);
    if (all.pointer || !(capabilities & WL_SEAT_CAPABILITY_POINTER)) return;
    all.pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(all.pointer, &kPointerListener, nullptr);
}
void seat_name(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {seat_capabilities, seat_name};

void start(Panels& p) {
    auto client = WaylandClient::connect();
    if (!client) return;
    p.client = std::move(*client);
    if (p.client->seat()) wl_seat_add_listener(p.client->seat(), &kSeatListener, nullptr);
    std::thread([display = p.client->display()] {
        while (wl_display_dispatch(display) >= 0) {
        }
    }).detach();
    serve_overlay_holds([] { hold_hidden(true); }, [] { hold_hidden(false); });
}

Panels& panels() {
    static Panels* p = [] {
        auto* made = new Panels;
        start(*made);
        return made;
    }();
    return *p;
}

}  // namespace

Panel::Panel(const PanelSettings& settings) : data_(std::make_unique<PanelData>()) {
    data_->settings = settings;
    data_->frame = settings.content;
    Panels& all = panels();
    std::lock_guard lock(all.mutex);
    all.all.insert(data_.get());
}

Panel::Panel(Panel&&) noexcept = default;
Panel& Panel::operator=(Panel&&) noexcept = default;

Panel::~Panel() {
    if (!data_) return;
    Panels& all = panels();
    std::lock_guard lock(all.mutex);
    unmap(*data_);
    all.all.erase(data_.get());
}

Rect Panel::frame() const {
    return data_->frame;
}

void Panel::set_frame(Rect frame, bool display) {
    std::lock_guard lock(panels().mutex);
    data_->frame = frame;
    if (!data_->surface) return;
    place(*data_);
    if (display && data_->configured) {
        draw(*data_);
    } else {
        wl_surface_commit(data_->surface);
    }
    wl_display_flush(panels().client->display());
}

void Panel::order_front_regardless() {
    std::lock_guard lock(panels().mutex);
    data_->visible = true;
    update(*data_);
}

void Panel::order_out() {
    std::lock_guard lock(panels().mutex);
    data_->visible = false;
    update(*data_);
}

bool Panel::is_visible() const {
    std::lock_guard lock(panels().mutex);
    return data_->visible && panels().client && panels().client->layer_shell();
}

PanelControl Panel::add_label(std::string_view text, Rect frame, const LabelStyle& style) {
    std::lock_guard lock(panels().mutex);
    PanelControlData c;
    c.id = data_->controls.size() + 1;
    c.text = std::string(text);
    c.frame = frame;
    c.color = style.text_color;
    c.font_size = style.font_size;
    data_->controls.push_back(std::move(c));
    return {data_->controls.back().id};
}

void Panel::set_label_text(PanelControl label, std::string_view text) {
    std::lock_guard lock(panels().mutex);
    for (PanelControlData& c : data_->controls) {
        if (c.id == label.id) c.text = std::string(text);
    }
    if (data_->surface && data_->configured) draw(*data_);
    if (panels().client) wl_display_flush(panels().client->display());
}

PanelControl Panel::add_button(std::string_view title, Rect frame, const ObjcObject& target,
                               std::string_view selector) {
    std::lock_guard lock(panels().mutex);
    PanelControlData c;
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
