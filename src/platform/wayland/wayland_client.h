// A connection to the Wayland compositor with the globals the helper uses: shared memory,
// surfaces and layer-shell surfaces, the outputs and their positions, the seat, and the wlroots
// protocols for capturing outputs for virtual pointers and keyboards, and the idle protocol.
// Globals the compositor does not offer stay null. One connection is used by one thread at a time.
// Private to platform/wayland.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/error.h"
#include "computer/ffi/geometry.h"

struct zwlr_screencopy_manager_v1;
struct zwlr_virtual_pointer_manager_v1;
struct zwp_virtual_keyboard_manager_v1;
struct org_kde_kwin_idle;
struct zwlr_layer_shell_v1;

namespace platform::wayland {

struct WaylandOutput {
    wl_output* output = nullptr;
    std::int32_t x = 0, y = 0;  // position in the compositor's space
    std::int32_t width = 0, height = 0;
};

class WaylandClient {
  public:
    // Connects to WAYLAND_DISPLAY and reads the globals. Errors: "cannot connect to the
    // Wayland display \"…\"".
    static common::Result<std::unique_ptr<WaylandClient>> connect();
    ~WaylandClient();
    WaylandClient(const WaylandClient&) = delete;
    WaylandClient& operator=(const WaylandClient&) = delete;

    wl_display* display() const { return display_; }
    wl_shm* shm() const { return shm_; }
    wl_compositor* compositor() const { return compositor_; }
    zwlr_layer_shell_v1* layer_shell() const { return layer_shell_; }
    wl_seat* seat() const { return seat_; }
    const std::vector<WaylandOutput>& outputs() const { return outputs_; }
    zwlr_screencopy_manager_v1* screencopy() const { return screencopy_; }
    zwlr_virtual_pointer_manager_v1* pointer_manager() const { return pointer_manager_; }
    zwp_virtual_keyboard_manager_v1* keyboard_manager() const { return keyboard_manager_; }
    org_kde_kwin_idle* idle() const { return idle_; }

    // Sends every request and waits until the compositor has answered them all.
    common::Status roundtrip();

    // The output whose area holds `point`, else the first one; null without outputs.
    const WaylandOutput* output_at(computer::ffi::Point point) const;

  private:
    WaylandClient() = default;
    static void global(void* data, wl_registry*, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void global_remove(void*, wl_registry*, std::uint32_t) {}

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    zwlr_layer_shell_v1* layer_shell_ = nullptr;
    wl_seat* seat_ = nullptr;
    std::vector<WaylandOutput> outputs_;
    zwlr_screencopy_manager_v1* screencopy_ = nullptr;
    zwlr_virtual_pointer_manager_v1* pointer_manager_ = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboard_manager_ = nullptr;
    org_kde_kwin_idle* idle_ = nullptr;
};

// A shared-memory buffer of `height` rows of `stride` bytes, in the compositor's `format`.
class ShmBuffer {
  public:
    static common::Result<std::unique_ptr<ShmBuffer>> make(wl_shm* shm, std::uint32_t format,
                                                           int width, int height, int stride);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* buffer() const { return buffer_; }
    const std::uint8_t* pixels() const { return static_cast<const std::uint8_t*>(data_); }
    std::uint8_t* pixels() { return static_cast<std::uint8_t*>(data_); }
    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }

  private:
    ShmBuffer() = default;
    wl_buffer* buffer_ = nullptr;
    void* data_ = nullptr;
    std::size_t size_ = 0;
    int width_ = 0, height_ = 0, stride_ = 0;
};

}  // namespace platform::wayland
