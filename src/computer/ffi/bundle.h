// Application bundles on disk, where the platform keeps them, and the executable of a process.
//
// On a Mac a bundle is a folder ("Name.app") whose Contents/Info.plist describes it; another
// platform maps its own application descriptions onto the same calls (its bundle identifier
// and information keys). The calls read the file system afresh each time. Safe on any
// thread.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "computer/ffi/cf.h"

namespace computer::ffi {

// The bundle at the folder `path`; null when the folder cannot be opened as a bundle.
Cf bundle_open(std::string_view path);

// The bundle's identifier (a string object), or null when it has none.
Cf bundle_identifier(CfRef bundle);

// The value of one key of the bundle's information dictionary (a string, number, boolean,
// array or dictionary object), or null when the key is missing.
Cf bundle_info_value(CfRef bundle, std::string_view key);

// The path of the executable the process `pid` runs, as bytes (at most 4096); absent when the
// process is unknown.
std::optional<std::string> process_executable_path(pid_t pid);

// The bundle the process `pid` runs from (on a Mac the ".app" holding its executable); absent
// for a process that belongs to no application.
std::optional<std::string> process_bundle_path(pid_t pid);

// The folders installed applications are looked for in, in order, for the user whose home
// folder is `home` (unknown: absent), and the extension of an application bundle's name in
// them ("app" on a Mac).
std::vector<std::string> installed_application_folders(const std::optional<std::string>& home);
std::string_view application_bundle_extension();

}  // namespace computer::ffi
