// Where an application bundle sits in a path: the rule that maps a process's executable to
// the bundle that holds it, and the file stem that becomes one of the application's names.
// Pure functions on path text; no state.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace computer::mac {

// The bundle holding `executable`: the path up to and including the ".app" of the last
// ".app/Contents/" or, failing that, of the last ".app/". Taking the last occurrence makes
// an application nested inside another bundle resolve to the inner bundle. Absent when the
// path holds neither (a command-line tool).
std::optional<std::string_view> bundle_path_of_executable(std::string_view executable);

// The last component of `path` without its extension ("/A/Foo.app" -> "Foo"). A name whose
// only dot leads it has no extension (".app" -> ".app"). Empty for a path ending in "/".
std::string_view file_stem(std::string_view path);

// The extension of the last component of `path` ("Foo.app" -> "app"), absent without one.
std::optional<std::string_view> file_extension(std::string_view path);

}  // namespace computer::mac
