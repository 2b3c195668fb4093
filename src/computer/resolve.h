// The operation "resolve": one application by identifier or name, optionally among the
// installed ones.
//
// It reads its arguments from the request context, never consults the Stop registry, never
// touches the overlay or the state store, and holds nothing between calls. Request thread.
#pragma once

#include "common/error.h"
#include "common/json_fwd.h"
#include "computer/request_context.h"

namespace computer {

// {"bundle_id", "name", "running"} for the `app` argument; with `installed` true, an
// application that does not run is looked for among the installed ones.
common::Result<common::Json> resolve(const RequestContext& request);

}  // namespace computer
