// The parts of an application bundle's path the helper reads: the file stem that becomes one
// of the application's names, and the extension that marks a bundle. Pure functions on path
// text; no state.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace computer::mac {

// The last component of `path` without its extension ("/A/Foo.app" -> "Foo"). A name whose
// only dot leads it has no extension (".app" -> ".app"). Empty for a path ending in "/".
std::string_view file_stem(std::string_view path);

// The extension of the last component of `path` ("Foo.app" -> "app"), absent without one.
std::optional<std::string_view> file_extension(std::string_view path);

}  // namespace computer::mac
