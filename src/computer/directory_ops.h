// The operations that look around before acting: `list_apps` (running applications and
// their windows), `resolve` (one application by identifier or name, optionally among the
// installed ones) and `permissions` (the Accessibility and Screen Recording state, optionally
// asking the person for them).
//
// They read their arguments from the request context, never consult the Stop registry, never
// touch the overlay or the state store, and hold nothing between calls. They run on the
// request thread; `list_apps` waits at most 0.25 seconds per accessibility call, so a hung
// application cannot hold the thread for long.
#pragma once

#include "common/error.h"
#include "common/json_fwd.h"
#include "computer/request_context.h"

namespace computer {

// {"apps": [{"bundle_id", "name", "pid", "windows": [{"focused", "id", "title"}]}]}, the
// front-most application first. Fails without Accessibility permission.
common::Result<common::Json> list_apps(const RequestContext& request);

// {"bundle_id", "name", "running"} for the `app` argument; with `installed` true, an
// application that does not run is looked for among the installed ones.
common::Result<common::Json> resolve(const RequestContext& request);

// {"accessibility", "screen_recording"}, each "granted" or "denied". With `request` true the
// person is asked and the settings page of a permission still missing is opened; the answer
// is the state from before that page opened.
common::Result<common::Json> permissions(const RequestContext& request);

}  // namespace computer
