// Where on screen an application's window content begins, for a toolkit that places its
// elements relative to its window: GTK 4 on X11 answers every extents call in its window's
// coordinates (from the corner of the content, inside the shadow that its client-side
// decoration draws around it).
//
// The origin is that of the application's one application window plus the shadow that the
// window's _GTK_FRAME_EXTENTS gives; an application with several windows (or none) has no one
// origin, and nothing is answered. Kept a moment per process, as a capture reads many
// elements. Safe on any thread. Private to platform/linux.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <optional>

namespace platform::linux_desktop {

std::optional<std::array<std::int32_t, 2>> window_content_origin(pid_t pid);

}  // namespace platform::linux_desktop
