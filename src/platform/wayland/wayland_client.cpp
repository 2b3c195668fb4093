#include "platform/wayland/wayland_client.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <kde-idle-client-protocol.h>
#include <virtual-keyboard-unstable-v1-client-protocol.h>
#include <wlr-layer-shell-unstable-v1-client-protocol.h>
#include <wlr-screencopy-unstable-v1-client-protocol.h>
#include <wlr-virtual-pointer-unstable-v1-client-protocol.h>
#include "common/file_descriptor.h"

namespace platform::wayland {

namespace {

void output_geometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t,
                     std::int32_t, std::int32_t, const char*, const char*, std::int32_t) {
    auto* o = static_cast<WaylandOutput*>(data);
    o->x = x;
    o->y = y;
}

void output_mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                 std::int32_t height, std::int32_t) {
    auto* o = static_cast<WaylandOutput*>(data);
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        o->width = width;
        o->height = height;
    }
}

void output_done(void*, wl_output*) {}
void output_scale(void*, wl_output*, std::int32_t) {}

const wl_output_listener kOutputListener = {output_geometry, output_mode, output_done,
                                            output_scale,    nullptr,     nullptr};

template <typename T>
T* bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
        std::uint32_t offered, std::uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

}  // namespace

void WaylandClient::global(void* data, wl_registry* registry, std::uint32_t name,
                           const char* interface, std::uint32_t version) {
    auto* self = static_cast<WaylandClient*>(data);
    const std::string_view id = interface;
    if (id == wl_shm_interface.name) {
        self->shm_ = bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (id == wl_compositor_interface.name) {
        self->compositor_ =
            bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
    } else if (id == zwlr_layer_shell_v1_interface.name) {
        self->layer_shell_ =
            bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, 1);
    } else if (id == wl_seat_interface.name && !self->seat_) {
        self->seat_ = bind<wl_seat>(registry, name, &wl_seat_interface, version, 1);
    } else if (id == wl_output_interface.name) {
        self->outputs_.push_back(
            {bind<wl_output>(registry, name, &wl_output_interface, version, 2)});
    } else if (id == zwlr_screencopy_manager_v1_interface.name) {
        self->screencopy_ = bind<zwlr_screencopy_manager_v1>(
            registry, name, &zwlr_screencopy_manager_v1_interface, version, 1);
    } else if (id == zwlr_virtual_pointer_manager_v1_interface.name) {
        self->pointer_manager_ = bind<zwlr_virtual_pointer_manager_v1>(
            registry, name, &zwlr_virtual_pointer_manager_v1_interface, version, 1);
    } else if (id == zwp_virtual_keyboard_manager_v1_interface.name) {
        self->keyboard_manager_ = bind<zwp_virtual_keyboard_manager_v1>(
            registry, name, &zwp_virtual_keyboard_manager_v1_interface, version, 1);
    } else if (id == org_kde_kwin_idle_interface.name) {
        self->idle_ =
            bind<org_kde_kwin_idle>(registry, name, &org_kde_kwin_idle_interface, version, 1);
    }
}

common::Result<std::unique_ptr<WaylandClient>> WaylandClient::connect() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    std::unique_ptr<WaylandClient> client(new WaylandClient);
    client->display_ = wl_display_connect(nullptr);
    if (!client->display_)
        return common::fail(std::string("cannot connect to the Wayland display \"") +
                            (name ? name : "") + "\"");
    static const wl_registry_listener listener = {&WaylandClient::global,
                                                  &WaylandClient::global_remove};
    client->registry_ = wl_display_get_registry(client->display_);
    wl_registry_add_listener(client->registry_, &listener, client.get());
    TRY(client->roundtrip());
    // The outputs' listeners need their final addresses, so they are added once all are bound.
    for (WaylandOutput& o : client->outputs_)
        wl_output_add_listener(o.output, &kOutputListener, &o);
    TRY(client->roundtrip());
    return client;
}

WaylandClient::~WaylandClient() {
    if (screencopy_) zwlr_screencopy_manager_v1_destroy(screencopy_);
    if (pointer_manager_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(pointer_manager_));
    if (keyboard_manager_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(keyboard_manager_));
    if (idle_) org_kde_kwin_idle_destroy(idle_);
    for (WaylandOutput& o : outputs_) wl_output_destroy(o.output);
    if (seat_) wl_seat_destroy(seat_);
    if (shm_) wl_shm_destroy(shm_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (layer_shell_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(layer_shell_));
    if (registry_) wl_registry_destroy(registry_);
    if (display_) wl_display_disconnect(display_);
}

common::Status WaylandClient::roundtrip() {
    if (wl_display_roundtrip(display_) < 0)
        return common::fail(common::Error::with_errno("the Wayland connection broke", errno));
    return {};
}

const WaylandOutput* WaylandClient::output_at(computer::ffi::Point point) const {
    for (const WaylandOutput& o : outputs_) {
        if (point.x >= o.x && point.y >= o.y && point.x < o.x + o.width && point.y < o.y + o.height)
            return &o;
    }
    return outputs_.empty() ? nullptr : &outputs_.front();
}

common::Result<std::unique_ptr<ShmBuffer>> ShmBuffer::make(wl_shm* shm, std::uint32_t format,
                                                           int width, int height, int stride) {
    std::unique_ptr<ShmBuffer> b(new ShmBuffer);
    b->width_ = width;
    b->height_ = height;
    b->stride_ = stride;
    b->size_ = std::size_t(stride) * std::size_t(height);
    common::FileDescriptor fd(memfd_create("nivra-shm", MFD_CLOEXEC));
    if (!fd.valid())
        return common::fail(common::Error::with_errno("cannot make shared memory", errno));
    if (ftruncate(fd.get(), off_t(b->size_)) != 0)
        return common::fail(common::Error::with_errno("cannot size shared memory", errno));
    b->data_ = mmap(nullptr, b->size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (b->data_ == MAP_FAILED) {
        b->data_ = nullptr;
        return common::fail(common::Error::with_errno("cannot map shared memory", errno));
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd.get(), std::int32_t(b->size_));
    b->buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
    wl_shm_pool_destroy(pool);
    return b;
}

ShmBuffer::~ShmBuffer() {
    if (buffer_) wl_buffer_destroy(buffer_);
    if (data_) munmap(data_, size_);
}

}  // namespace platform::wayland
