/*
 * Takes a picture of one window with the system's screencapture tool, brings it down to a size
 * limit and adds it to a tool's JSON result. screenshot_step is the outer layer: it checks
 * permission and the window's identity, calls capture_window_jpeg and turns a failure into a
 * warning, so the result stays usable without a picture. Shrinking is tried inside the process
 * first and through the sips tool second. The files exist only during the capture; what leaves it
 * is bytes in memory.
 */
#include "computer/mac/screenshot.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "common/base64.h"
#include "common/child_process.h"
#include "common/json.h"
#include "common/utf8.h"
#include "computer/ffi/image.h"
#include "computer/ffi/quartz.h"
#include "computer/ffi/system_tools.h"
#include "computer/mac/screenshot_directory.h"
#include "computer/mac/screenshot_scale.h"

namespace computer::mac {

namespace {

namespace fs = std::filesystem;

bool regular_file_at(const fs::path& path) {
    // A path that cannot be examined counts as no file, which callers report as the tool having
    // produced nothing.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

common::Result<std::vector<std::uint8_t>> read_file(const fs::path& path) {
    // Cleared first so that an old error is not reported as this one; if opening fails without
    // setting it, EIO stands in.
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) return common::fail(common::Error::from_errno(errno != 0 ? errno : EIO));
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
    if (file.bad()) return common::fail(common::Error::from_errno(EIO));
    return bytes;
}

std::string trimmed_stderr(const common::ChildResult& child) {
    return std::string(common::trim(common::decode_lossy(child.standard_error)));
}

// Runs a tool; a failure to start it is `tool` with the system's error as the cause.
common::Result<common::ChildResult> run_tool(const std::string& tool, const std::string& path,
                                             const std::vector<std::string>& arguments) {
    auto child = common::run_child(path, arguments);
    // Success here means only that the tool ran. Its exit status is left to the caller, and both
    // callers go by whether the output file exists.
    if (child) return child;
    // run_child says "cannot start {path}" with the system error as cause; the agent is
    // told which tool it was.
    common::Error error(tool);
    const auto& causes = child.error().causes();
    if (causes.empty()) {
        error.caused_by(child.error().message());
    } else {
        for (const auto& cause : causes) error.caused_by(cause);
    }
    return common::fail(std::move(error));
}

// The in-process thumbnail; nothing when any step gives nothing.
std::optional<ScreenshotJpeg> shrink_in_process(const std::vector<std::uint8_t>& bytes) {
    auto source = ffi::image_source_from_data(bytes);
    if (!source) return std::nullopt;
    auto thumbnail = ffi::create_thumbnail(*source, double(kScreenshotMaxSide));
    if (!thumbnail) return std::nullopt;
    auto encoded = ffi::encode_jpeg(*thumbnail, kThumbnailQuality);
    if (!encoded || encoded->empty()) return std::nullopt;
    // The size is read back from the encoded bytes, so what is reported describes the picture that
    // is really sent.
    auto size = jpeg_size(*encoded);
    if (!size) return std::nullopt;
    return ScreenshotJpeg{std::move(*encoded), *size};
}

// The fallback when shrink_in_process gives nothing. It reads the capture from disk and writes its
// output beside it, so the caller's temporary directory must still exist; the result is loaded
// into memory before returning.
common::Result<ScreenshotJpeg> shrink_with_sips(const fs::path& dir, const fs::path& capture,
                                                const ScreenshotSetup& setup) {
    const fs::path resized = dir / "w-resized.jpg";
    // -Z limits the longer side and keeps the proportions.
    auto sips = TRY(run_tool(
        "sips", setup.sips_path,
        {"-s", "format", "jpeg", "-s", "formatOptions", kSipsQuality, "-Z",
         std::to_string(kScreenshotMaxSide), capture.string(), "--out", resized.string()}));
    if (!regular_file_at(resized)) {
        return common::fail("converting the screenshot failed: " + trimmed_stderr(sips));
    }
    auto bytes = TRY(read_file(resized));
    auto size = jpeg_size(bytes);
    if (!size) return common::fail("unreadable jpeg");
    return ScreenshotJpeg{std::move(bytes), *size};
}

// The scale is rounded only for this report; screenshot_step hands its caller the unrounded value.
common::Json screenshot_member(const JpegSize& size, double scale) {
    common::Json member = common::Json::object();
    member["width"] = size.width;
    member["height"] = size.height;
    member["scale"] = rounded_scale(scale);
    return member;
}

void set_warning(common::Json& result, std::string warning) {
    // This assigns rather than appends, so any earlier `warnings` in the result are replaced.
    // screenshot_step sets at most one per call.
    result["warnings"] = common::Json::array({std::move(warning)});
}

}  // namespace

ScreenshotSetup ScreenshotSetup::system() {
    return {.screencapture_path = ffi::system_tool_path(ffi::SystemTool::screencapture),
            .sips_path = ffi::system_tool_path(ffi::SystemTool::sips),
            .temporary_directory = "",
            .screen_capture_allowed = &ffi::screen_capture_allowed};
}

common::Result<ScreenshotJpeg> capture_window_jpeg(std::uint32_t id, const ScreenshotSetup& setup) {
    auto dir = TRY(setup.temporary_directory.empty()
                       ? ScreenshotDirectory::create()
                       : ScreenshotDirectory::create_in(setup.temporary_directory));
    // From here on `dir` removes itself and its files on every return.
    const fs::path capture = dir.path() / "w.jpg";
    // -x keeps the capture silent and -o leaves out the window's shadow, which would widen the
    // picture beyond the window frame that the scale is worked out from. The id is joined to its
    // option as one argument, such as -l42.
    auto screencapture =
        TRY(run_tool("screencapture", setup.screencapture_path,
                     {"-x", "-o", "-t", "jpg", "-l" + std::to_string(id), capture.string()}));
    // The exit status is not looked at: a tool that wrote the picture and then failed
    // still gave a picture.
    if (!regular_file_at(capture)) {
        return common::fail("screencapture failed: " + trimmed_stderr(screencapture));
    }
    auto bytes = TRY(read_file(capture));
    auto size = jpeg_size(bytes);
    if (!size) return common::fail("unreadable screenshot");
    // A picture whose longer side is within the limit is returned exactly as captured, with no
    // second round of JPEG loss.
    if (std::max(size->width, size->height) <= kScreenshotMaxSide) {
        return ScreenshotJpeg{std::move(bytes), *size};
    }
    // `capture` is still on disk at this point because `dir` lives until the return, so sips can
    // start again from the original file.
    if (auto shrunk = shrink_in_process(bytes)) return std::move(*shrunk);
    return shrink_with_sips(dir.path(), capture, setup);
}

ScreenshotOutcome screenshot_step(common::Json& result, const std::optional<Rect>& window_frame,
                                  std::optional<std::uint32_t> window_id,
                                  const ScreenshotSetup& setup) {
    // A setup without a permission check of its own falls back to the system's.
    const auto allowed =
        setup.screen_capture_allowed ? setup.screen_capture_allowed : &ffi::screen_capture_allowed;
    if (!allowed()) {
        set_warning(result,
                    "permission_missing: screen_recording. No screenshot; grant Screen Recording "
                    "(computer.permissions {request: true}).");
        return {};
    }
    // Both are needed: the id to capture the window, the frame's width to work out the scale.
    if (!window_frame || !window_id) {
        set_warning(result, "no screenshot: the window has no id");
        return {};
    }
    auto jpeg = capture_window_jpeg(*window_id, setup);
    // The reason goes into the warning and the default outcome is returned, leaving `screenshot`
    // and `images` unset by this call.
    if (!jpeg) {
        set_warning(result, "no screenshot: " + jpeg.error().render());
        return {};
    }
    // Taken from the final picture's width, after any shrinking, against the window's width in
    // screen points, so it fits the image the reader actually gets.
    const double scale = screenshot_scale(jpeg->size.width, window_frame->width);
    result["screenshot"] = screenshot_member(jpeg->size, scale);
    common::Json image = common::Json::object();
    image["mime_type"] = "image/jpeg";
    image["data"] = common::base64_encode(jpeg->bytes);
    result["images"] = common::Json::array({std::move(image)});
    return {.taken = true, .scale = scale};
}

}  // namespace computer::mac
