// What the Linux-desktop benchmarks share: this process's CPU time, and the GTK 3 widget
// factory running on the display with the capture request the benchmarks time.
#pragma once

#include <sys/resource.h>

#include <cstdio>
#include <optional>

#include "computer/mac/apps.h"
#include "computer/mac/get_state.h"

namespace bench_linux {

// User and system time of this process so far, in milliseconds.
inline double cpu_ms() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The widget factory's application; none (said on standard error) when it does not run.
inline std::optional<computer::mac::AppInfo> widget_factory() {
    for (computer::mac::AppInfo& app : computer::mac::running_apps())
        if (app.bundle_id == "gtk3-widget-factory") return app;
    std::fprintf(stderr, "the widget factory is not running on this display\n");
    return std::nullopt;
}

// A capture of the front window without a screenshot.
inline constexpr computer::mac::GetStateRequest kCaptureRequest{
    .window = std::nullopt, .screenshot = false, .max_elements = 1500};

}  // namespace bench_linux
