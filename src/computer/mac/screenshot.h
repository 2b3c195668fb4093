// The screenshot of a captured window: capture through the system's `screencapture` tool,
// shrinking to at most 1280 pixels on the longer side, and the members it adds to a state.
//
// A picture within 1280 pixels is sent exactly as the tool wrote it, without decoding;
// larger ones are shrunk in-process (quality 0.72) and, only if that fails, by the `sips`
// tool (quality 70). Each capture works in its own private directory (see
// screenshot_directory.h), removed on every path. A screenshot failure never fails the
// capture: it becomes a "warnings" member. Runs on the request thread; the tools are waited
// for synchronously.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/json_fwd.h"
#include "computer/mac/rect.h"
#include "computer/mac/screenshot_jpeg_size.h"

namespace computer::mac {

inline constexpr std::uint32_t kScreenshotMaxSide = 1280;
inline constexpr double kThumbnailQuality = 0.72;
inline constexpr const char* kSipsQuality = "70";

struct ScreenshotJpeg {
    std::vector<std::uint8_t> bytes;
    JpegSize size;
};

// Where the capture's tools and files are; the defaults are the system's.
struct ScreenshotSetup {
    std::string screencapture_path;
    std::string sips_path;
    // Parent of the capture's directory; empty for the system temporary directory.
    std::string temporary_directory;
    // Whether Screen Recording is granted; asks nothing of the person.
    bool (*screen_capture_allowed)() = nullptr;

    static ScreenshotSetup system();
};

// Window `id` as a JPEG no larger than 1280 pixels on its longer side. The error carries its
// causes ("screencapture: No such file or directory (os error 2)").
common::Result<ScreenshotJpeg> capture_window_jpeg(std::uint32_t id, const ScreenshotSetup& setup);

struct ScreenshotOutcome {
    bool taken = false;
    // Picture pixels per window point, unrounded; meaningful only when `taken`.
    double scale = 1.0;
};

// Adds "screenshot" and "images", or "warnings", to the state object `result`.
ScreenshotOutcome screenshot_step(common::Json& result, const std::optional<Rect>& window_frame,
                                  std::optional<std::uint32_t> window_id,
                                  const ScreenshotSetup& setup = ScreenshotSetup::system());

}  // namespace computer::mac
