// Application discovery and resolution: which applications run with windows, which bundle a
// process belongs to, and which application the agent's `app` text names.
//
// Nothing is cached: every call asks the window server, the process table and the bundles
// afresh, so results always describe the desktop as it is now. Platform failures (no window
// list, an unreadable process path, a bundle without identifier, an unreadable folder,
// Spotlight not starting) make an entry or a result absent and are never reported; the one
// error raised here is the ambiguity message of `resolve_app`. All functions may be called
// from any thread; they share no state.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace computer::mac {

// One running application. A plain owned value: lists of them are rebuilt on every call and
// handed out as copies.
struct AppInfo {
    // The window-list owner name of its first counted window if not empty, else the first
    // alias, else the bundle identifier.
    std::string name;
    // The bundle's identifier; an application without one is never an AppInfo.
    std::string bundle_id;
    // The bundle's own name if it has one, then the bundle's file name without ".app".
    std::vector<std::string> aliases;
    std::int32_t pid = 0;

    bool operator==(const AppInfo&) const = default;
};

// Identifier and optional display name read from a bundle directory.
struct BundleNames {
    std::string bundle_id;
    std::optional<std::string> name;

    bool operator==(const BundleNames&) const = default;
};

// The bundle identifier and aliases of the application a process runs from.
struct ProcessApp {
    std::string bundle_id;
    std::vector<std::string> aliases;

    bool operator==(const ProcessApp&) const = default;
};

// An application found among the installed ones, running or not.
struct InstalledApp {
    std::string bundle_id;
    std::string name;

    bool operator==(const InstalledApp&) const = default;
};

// Same length in bytes and equal byte for byte once A-Z are mapped to a-z. The one
// comparison for every name and identifier match: nothing else folds, nothing matches by
// prefix or substring.
bool eq_ignore_ascii_case(std::string_view a, std::string_view b);

// The bundle directory at `path`: its identifier, and its display name ("CFBundleDisplayName",
// else "CFBundleName", each only when a non-empty string). Absent without an identifier.
std::optional<BundleNames> bundle_info(const std::string& path);

// The application bundle that holds the executable of process `pid` (the innermost one when
// bundles nest). Absent when the process path cannot be read, lies in no ".app" bundle, or
// the bundle has no identifier.
std::optional<ProcessApp> app_for_pid(pid_t pid);

// The applications owning at least one counted window, this process excluded, ordered by
// their front-most counted window.
std::vector<AppInfo> running_apps();

// The running application named by `app` (trimmed): by identifier first, else by name or
// alias. No match: no application. Several name matches: the error
// "`{app}` matches several apps ({bundle ids}); pass the bundle_id".
common::Result<std::optional<AppInfo>> resolve_app(std::string_view app);

// The installed application named by `app` (trimmed), looked for in the application folders
// and, for a dotted identifier, through Spotlight.
std::optional<InstalledApp> find_installed_app(std::string_view app);

}  // namespace computer::mac
