// The configuration home: the folder under which the helper keeps its files.
//
// Both calls look afresh on every call and create nothing. Safe on any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace config {

// The user's home directory: HOME when set and not empty, else the user database's entry;
// absent when neither gives one.
std::optional<std::string> user_home();

// `KOV_HOME` when set (unchanged, even empty); else the user's home directory joined with
// ".kov"; else "./.kov".
std::filesystem::path home();

}  // namespace config
