#include "platform/wayland/output_capture.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <wlr-screencopy-unstable-v1-client-protocol.h>

namespace platform::wayland {

namespace {

struct FrameState {
    std::optional<std::uint32_t> format;
    int width = 0, height = 0, stride = 0;
    std::uint32_t flags = 0;
    bool ready = false, failed = false;
};

void on_buffer(void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width,
               std::uint32_t height, std::uint32_t stride) {
    auto* s = static_cast<FrameState*>(data);
    s->format = format;
    s->width = int(width);
    s->height = int(height);
    s->stride = int(stride);
}
void on_flags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
    static_cast<FrameState*>(data)->flags = flags;
}
void on_ready(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {
    static_cast<FrameState*>(data)->ready = true;
}
void on_failed(void* data, zwlr_screencopy_frame_v1*) {
    static_cast<FrameState*>(data)->failed = true;
}

const zwlr_screencopy_frame_v1_listener kFrameListener = {on_buffer, on_flags, on_ready, on_failed};

// 32-bit little-endian formats with blue in the lowest byte (ARGB8888, XRGB8888) or red in it
// (ABGR8888, XBGR8888).
std::optional<bool> red_first(std::uint32_t format) {
    switch (format) {
        case WL_SHM_FORMAT_ARGB8888:
        case WL_SHM_FORMAT_XRGB8888:
            return false;
        case WL_SHM_FORMAT_ABGR8888:
        case WL_SHM_FORMAT_XBGR8888:
            return true;
        default:
            return std::nullopt;
    }
}

RgbPicture to_rgb(const ShmBuffer& buffer, bool red_is_first, bool y_invert) {
    RgbPicture out{buffer.width(), buffer.height(), {}};
    out.rgb.resize(std::size_t(out.width) * out.height * 3);
    std::size_t at = 0;
    for (int y = 0; y < out.height; ++y) {
        const int row = y_invert ? out.height - 1 - y : y;
        const std::uint8_t* p = buffer.pixels() + std::size_t(row) * buffer.stride();
        for (int x = 0; x < out.width; ++x, p += 4) {
            out.rgb[at++] = red_is_first ? p[0] : p[2];
            out.rgb[at++] = p[1];
            out.rgb[at++] = red_is_first ? p[2] : p[0];
        }
    }
    return out;
}

}  // namespace

common::Result<RgbPicture> capture_area(WaylandClient& client, computer::ffi::Rect area) {
    if (!client.screencopy() || !client.shm())
        return common::fail("the compositor offers no screen copy");
    const WaylandOutput* output = client.output_at({area.x, area.y});
    if (!output) return common::fail("the compositor has no output");
    FrameState state;
    zwlr_screencopy_frame_v1* frame = zwlr_screencopy_manager_v1_capture_output_region(
        client.screencopy(), 0, output->output, int(std::lround(area.x)) - output->x,
        int(std::lround(area.y)) - output->y, int(std::lround(area.width)),
        int(std::lround(area.height)));
    zwlr_screencopy_frame_v1_add_listener(frame, &kFrameListener, &state);
    auto done = [&] { zwlr_screencopy_frame_v1_destroy(frame); };
    common::Status answered = client.roundtrip();
    std::optional<bool> order = state.format ? red_first(*state.format) : std::nullopt;
    if (!answered || !order || state.failed || state.width <= 0 || state.height <= 0) {
        done();
        if (!answered) return std::unexpected(answered.error());
        return common::fail("the compositor could not copy the screen");
    }
    auto buffer =
        ShmBuffer::make(client.shm(), *state.format, state.width, state.height, state.stride);
    if (!buffer) {
        done();
        return std::unexpected(buffer.error());
    }
    zwlr_screencopy_frame_v1_copy(frame, (*buffer)->buffer());
    while (!state.ready && !state.failed) {
        if (wl_display_dispatch(client.display()) < 0) break;
    }
    done();
    if (!state.ready) return common::fail("the compositor could not copy the screen");
    return to_rgb(**buffer, *order, state.flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT);
}

}  // namespace platform::wayland
