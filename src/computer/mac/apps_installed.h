// Finding an installed application, running or not, by identifier or name.
//
// The application folders are searched first, in a fixed order, reading only each folder's
// own entries; Spotlight is asked only for a dotted identifier that can be quoted safely.
// The pieces below are the rules of that search with the bundle reader passed in, so they
// can be checked on any folder tree; `find_installed_app` (apps.h) joins them to the
// platform. Safe on any thread; nothing is cached.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "computer/mac/apps.h"

namespace computer::mac {

using BundleReader = std::function<std::optional<BundleNames>(const std::string& path)>;

// The first direct entry of `folders`, in folder order and then listing order, whose
// extension is exactly "app" and whose identifier, file stem or name (the bundle's name,
// else the stem) equals `query` under `eq_ignore_ascii_case`. Unreadable folders and
// entries, and bundles without identifier, are skipped.
// A platform whose bundles have another extension names it as `extension`.
std::optional<InstalledApp> find_in_folders(const std::vector<std::string>& folders,
                                            std::string_view query, const BundleReader& read,
                                            std::string_view extension = "app");

// Whether Spotlight may be asked about `query`: it holds a "." and neither a space nor an
// apostrophe, so it can be quoted inside the Spotlight query.
bool spotlight_may_answer(std::string_view query);

// The Spotlight query for an application with identifier `query`.
std::string spotlight_query(std::string_view query);

// The first line of Spotlight's output longer than 3 bytes that ends in ".app". The output
// is decoded as UTF-8 with replacement; lines end at "\n", one "\r" before it removed.
std::optional<std::string> first_bundle_line(std::string_view output);

// The installed application Spotlight's `output` names: `read` of its first bundle line
// decides (identifier, and name or else the identifier again); later lines are not tried.
std::optional<InstalledApp> installed_from_spotlight(std::string_view output,
                                                     const BundleReader& read);

}  // namespace computer::mac
