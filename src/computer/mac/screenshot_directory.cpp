#include "computer/mac/screenshot_directory.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>

#include "common/file_descriptor.h"
#include "common/owned_temporaries.h"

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

constexpr std::string_view kNamePrefix = "kov-cu-";
constexpr std::string_view kOwnerMark = ".nivra-owner-";

std::string owner_mark(pid_t pid) {
    return std::string(kOwnerMark) + std::to_string(pid);
}

bool is_screenshot_directory_name(std::string_view name) {
    if (name.size() != kNamePrefix.size() + 32 || !name.starts_with(kNamePrefix)) return false;
    return std::all_of(name.begin() + kNamePrefix.size(), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The process whose mark the folder holds; none for a folder without one (which may be
// another program's, and is left alone).
std::optional<pid_t> marked_owner(const std::filesystem::path& folder) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return std::nullopt;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        if (!name.starts_with(kOwnerMark)) continue;
        std::string digits = name.substr(kOwnerMark.size());
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        return static_cast<pid_t>(std::stol(digits));
    }
    return std::nullopt;
}

}  // namespace

std::string fresh_screenshot_directory_name() {
    auto bytes = random_bytes();
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char hex[] = "0123456789abcdef";
    std::string name(kNamePrefix);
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
    TRY(common::make_owned_directory(path.string(), 0700));
    ScreenshotDirectory made(std::move(path));
    // The mark tells a later helper whose folder this was, should this process be killed
    // before it removes it.
    common::FileDescriptor mark(::open((made.path() / owner_mark(::getpid())).c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    return made;
}

void remove_leftover_screenshot_directories(const std::filesystem::path& parent) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(parent, ec)) {
        const std::string name = entry.path().filename().string();
        if (!is_screenshot_directory_name(name)) continue;
        std::optional<pid_t> owner = marked_owner(entry.path());
        if (owner && common::process_has_ended(*owner)) common::remove_tree(entry.path());
    }
}

void remove_leftover_screenshot_directories() {
    remove_leftover_screenshot_directories(system_temporary_directory());
}

ScreenshotDirectory::ScreenshotDirectory(ScreenshotDirectory&& other) noexcept
    : path_(std::move(other.path_)) {
    other.path_.clear();
}

ScreenshotDirectory::~ScreenshotDirectory() {
    if (path_.empty()) return;
    common::remove_owned_directory(path_.string());
}

}  // namespace computer::mac
