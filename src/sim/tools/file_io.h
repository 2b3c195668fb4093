// Whole-file reads and all-or-nothing writes for the stand-in tools.
//
// `write_file_atomically` writes a private temporary sibling and renames it over the target,
// so a reader never sees half a picture and a failure leaves no file behind. Any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/error.h"

namespace sim::tools {

// Errors are the system's ("No such file or directory (os error 2)").
common::Result<std::vector<std::uint8_t>> read_whole_file(const std::string& path);

common::Status write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace sim::tools
