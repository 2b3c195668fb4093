// The platform's own words in the core's agent-facing answers.
//
// A few answers name the places and ways of one desktop: where installed applications are
// looked for, why an application shows no window the helper can read, and how to retry text
// that the application may have ignored. A Mac says "/Applications", "Space" and
// `via: "keys"`; each platform defines these sentences for its own desktop at link time.
// Safe on any thread.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace computer::ffi {

// The answer when no installed application is named or identified by `app`.
std::string no_installed_app_text(std::string_view app);

// The answer when the running application `name` (process `pid`) shows no window that the
// helper can read.
std::string no_window_text(std::string_view name, pid_t pid);

// What to retry with after text inserted through accessibility, should the application have
// ignored it: the sentence ends "retry with " and this.
std::string_view ignored_insertion_retry();

}  // namespace computer::ffi
