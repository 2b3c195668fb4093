#include "platform/freedesktop/capture_tool.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "imaging/jpeg.h"

namespace platform::linux_desktop {

namespace {

constexpr int kQuality = 85;

}  // namespace

std::optional<CaptureArguments> capture_arguments(int argc, char** argv) {
    CaptureArguments arguments;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-x" || arg == "-o") continue;
        if (arg == "-t") {
            ++i;
            continue;
        }
        if (arg.starts_with("-l")) {
            arguments.window = std::uint32_t(std::strtoul(arg.c_str() + 2, nullptr, 10));
            continue;
        }
        arguments.file = arg;
    }
    if (arguments.file.empty()) return std::nullopt;
    return arguments;
}

int capture_failed(const std::string& message) {
    std::fprintf(stderr, "screencapture: %s\n", message.c_str());
    return 1;
}

int write_capture_jpeg(std::span<const std::uint8_t> rgb, int width, int height,
                       const std::string& file) {
    auto jpeg = imaging::encode_rgb_jpeg(rgb, width, height, kQuality);
    if (!jpeg) return capture_failed("could not encode the picture");
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(jpeg->data()), std::streamsize(jpeg->size()));
    if (!out) return capture_failed("could not write " + file);
    return 0;
}

}  // namespace platform::linux_desktop
