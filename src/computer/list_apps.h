// The operation "list_apps": the running applications and their windows.
//
// It reads nothing but the request context, never consults the Stop registry, never touches
// the overlay or the state store, and holds nothing between calls. It runs on the request
// thread and waits at most 0.25 seconds per accessibility call, so a hung application cannot
// hold the thread for long.
#pragma once

#include "common/error.h"
#include "common/json_fwd.h"
#include "computer/request_context.h"

namespace computer {

// {"apps": [{"bundle_id", "name", "pid", "windows": [{"focused", "id", "title"}]}]}, the
// front-most application first. Fails without Accessibility permission.
common::Result<common::Json> list_apps(const RequestContext& request);

}  // namespace computer
