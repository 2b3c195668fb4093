// The platform's own words in the core's agent-facing answers.
//
// A few answers name the places and ways of one desktop: the machine itself, where the person
// grants the helper accessibility, where installed applications are looked for, why an
// application shows no window the helper can read, and how to retry text that the application
// may have ignored. A Mac says "this Mac", "System Settings", "/Applications", "Space" and
// `via: "keys"`; each platform defines these words for its own desktop at link time.
// Safe on any thread.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace computer::ffi {

// How answers name the machine the person is using ("the person is using this Mac").
std::string_view this_machine();

// The answer when the helper may not use accessibility: what the person turns on, and where.
std::string_view accessibility_missing_text();

// The answer when no installed application is named or identified by `app`.
std::string no_installed_app_text(std::string_view app);

// The answer when the running application `name` (process `pid`) shows no window that the
// helper can read.
std::string no_window_text(std::string_view name, pid_t pid);

// What to retry with after text inserted through accessibility, should the application have
// ignored it: the sentence ends "retry with " and this.
std::string_view ignored_insertion_retry();

}  // namespace computer::ffi
