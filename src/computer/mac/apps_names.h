// The pure resolution rules behind `resolve_app`, separate from the desktop so they can be
// checked on any list of applications. Pure functions; no state.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "computer/mac/apps.h"

namespace computer::mac {

// The query without Unicode White_Space at either end. Text that is not UTF-8 (which no
// JSON string is) comes back unchanged, so any input is safe.
std::string_view trim_query(std::string_view query);

// Resolution of an already trimmed query among `apps` (front-most first): the first
// application whose identifier matches wins; otherwise the single application whose name or
// one of whose aliases matches. None: no application. Several: the error
// "`{query}` matches several apps ({ids}); pass the bundle_id", ids front-most first.
common::Result<std::optional<AppInfo>> pick_running_app(const std::vector<AppInfo>& apps,
                                                        std::string_view query);

}  // namespace computer::mac
