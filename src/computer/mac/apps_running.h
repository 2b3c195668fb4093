// The running-applications rule on a given window list, so that an operation that already
// holds the counted windows (the application listing) reads them once, and so the rule can
// be checked apart from the window server. Safe on any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "computer/mac/apps.h"
#include "computer/mac/apps_windows.h"

namespace computer::mac {

// The applications owning `windows` (front to back), the process `own_pid` excluded, in the
// order of their first window; each process's bundle is looked up with `app_for_pid`.
std::vector<AppInfo> running_apps_among(const std::vector<CountedWindow>& windows,
                                        std::int32_t own_pid);

}  // namespace computer::mac
