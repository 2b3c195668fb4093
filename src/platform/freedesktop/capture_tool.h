// What the Linux platforms' screen capture tools share: the arguments the helper gives the
// Mac's screencapture (-x and -o mean nothing here, -t takes its format, which is always JPEG;
// -lWINDOW_ID names the window; the last word is the file), the "screencapture: …" failure
// line, and writing the picture as the JPEG the helper reads. Private to the Linux platforms.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform::linux_desktop {

struct CaptureArguments {
    std::uint32_t window = 0;  // 0: the whole screen
    std::string file;
};

// nullopt when no file is named.
std::optional<CaptureArguments> capture_arguments(int argc, char** argv);

// Prints "screencapture: MESSAGE" on standard error; the tool's exit status, 1.
int capture_failed(const std::string& message);

// Writes the picture (rows top to bottom, three bytes a pixel) to `file` as a JPEG; the tool's
// exit status: 0, or 1 after saying why.
int write_capture_jpeg(std::span<const std::uint8_t> rgb, int width, int height,
                       const std::string& file);

}  // namespace platform::linux_desktop
