// The private working directory of one screenshot capture.
//
// `ScreenshotDirectory::create` makes a fresh directory "kov-cu-" + 32 lowercase hex digits
// (a random version-4 UUID without hyphens) inside the system temporary directory (TMPDIR
// when set, else the system default), creating missing parents. The directory itself is
// readable by its owner only (mode 0700): the temporary directory is shared between users
// and a picture of a person's window is private. Destroying the object removes the
// directory with everything in it, ignoring errors, so no capture leaves files behind; a
// stop signal removes it too (common/owned_temporaries.h). Inside, a mark names the process
// that made it, so that the folder of a process killed outright is removed by the next
// helper (`remove_leftover_screenshot_directories`). One object per capture; not shared
// between threads.
#pragma once

#include <filesystem>
#include <string>

#include "common/error.h"

namespace computer::mac {

// "kov-cu-" followed by the 32 hex digits of a fresh random version-4 UUID.
std::string fresh_screenshot_directory_name();

// Removes the capture directories in the system temporary directory (or `parent`) whose
// marked process has ended; directories without a mark, or of other users, stay.
void remove_leftover_screenshot_directories();
void remove_leftover_screenshot_directories(const std::filesystem::path& parent);

class ScreenshotDirectory {
  public:
    // The error is the operating system's error ("Permission denied (os error 13)").
    static common::Result<ScreenshotDirectory> create();
    // As `create`, inside `parent` instead of the system temporary directory.
    static common::Result<ScreenshotDirectory> create_in(const std::filesystem::path& parent);

    ScreenshotDirectory(ScreenshotDirectory&& other) noexcept;
    ScreenshotDirectory& operator=(ScreenshotDirectory&&) = delete;
    ScreenshotDirectory(const ScreenshotDirectory&) = delete;
    ScreenshotDirectory& operator=(const ScreenshotDirectory&) = delete;
    ~ScreenshotDirectory();

    const std::filesystem::path& path() const { return path_; }

  private:
    explicit ScreenshotDirectory(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

}  // namespace computer::mac
