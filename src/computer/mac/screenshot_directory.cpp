#include "computer/mac/screenshot_directory.h"

#include <sys/random.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <system_error>

namespace computer::mac {

namespace {

std::array<std::uint8_t, 16> random_bytes() {
    std::array<std::uint8_t, 16> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        // getrandom cannot fail for 16 bytes once the pool is ready; should it anyway, the
        // directory name is still unique enough through mkdir's refusal of existing names.
        if (got <= 0) break;
        filled += static_cast<std::size_t>(got);
    }
    return bytes;
}

std::filesystem::path system_temporary_directory() {
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir != nullptr && *tmpdir != '\0') return tmpdir;
    return "/tmp";
}

}  // namespace

std::string fresh_screenshot_directory_name() {
    auto bytes = random_bytes();
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char hex[] = "0123456789abcdef";
    std::string name = "kov-cu-";
    for (std::uint8_t b : bytes) {
        name.push_back(hex[b >> 4]);
        name.push_back(hex[b & 0x0F]);
    }
    return name;
}

common::Result<ScreenshotDirectory> ScreenshotDirectory::create() {
    return create_in(system_temporary_directory());
}

common::Result<ScreenshotDirectory> ScreenshotDirectory::create_in(
    const std::filesystem::path& parent) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) return common::fail(common::Error::from_errno(ec.value()));
    std::filesystem::path path = parent / fresh_screenshot_directory_name();
    if (::mkdir(path.c_str(), 0700) != 0) return common::fail(common::Error::from_errno(errno));
    return ScreenshotDirectory(std::move(path));
}

ScreenshotDirectory::ScreenshotDirectory(ScreenshotDirectory&& other) noexcept
    : path_(std::move(other.path_)) {
    other.path_.clear();
}

ScreenshotDirectory::~ScreenshotDirectory() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace computer::mac
