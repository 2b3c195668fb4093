// The operation "permissions": the Accessibility and Screen Recording state, optionally
// asking the person for them.
//
// It reads its arguments from the request context, never consults the Stop registry, never
// touches the overlay or the state store, and holds nothing between calls. Request thread.
#pragma once

#include "common/error.h"
#include "common/json_fwd.h"
#include "computer/request_context.h"

namespace computer {

// {"accessibility", "screen_recording"}, each "granted" or "denied". With `request` true the
// person is asked and the settings page of a permission still missing is opened; the answer
// is the state from before that page opened.
common::Result<common::Json> permissions(const RequestContext& request);

}  // namespace computer
