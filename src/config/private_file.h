// The one way the helper replaces a file in its configuration home.
//
// `write_private` replaces a file all-or-nothing through a sibling temporary file and a
// rename; the file is readable and writable by its owner only. The temporary file is always
// created afresh, so nothing planted at its predictable name is ever written through. It
// holds no lock: the Stop registry, the only writer, serialises its writes (with other
// processes too, through its lock file).
#pragma once

#include <filesystem>
#include <string_view>

#include "common/error.h"

namespace config {

// The temporary sibling of `target` in a process with id `pid`: the extension replaced by
// "tmp{pid}" ("computer-stops.json" -> "computer-stops.tmp4242", "stops" -> "stops.tmp4242").
std::filesystem::path temporary_sibling(const std::filesystem::path& target, long pid);

// Stores exactly `bytes` at `target`, mode 0600. The parent directory must exist. On
// failure the target is unchanged.
common::Status write_private(const std::filesystem::path& target, std::string_view bytes);

}  // namespace config
