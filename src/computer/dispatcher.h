// The single entry from the request loop into the helper's work.
//
// `dispatch` reads the request's shared members, picks the operation by its exact "op" name
// and returns the operation's result or error unchanged. It runs on the request thread only,
// one request at a time; the `DispatcherContext` it is lent lives as long as the loop.
#pragma once

#include "common/error.h"
#include "common/json_fwd.h"
#include "computer/mac/state_store.h"
#include "computer/request.h"

namespace computer {

// State kept between requests for the life of the request loop.
struct DispatcherContext {
    // The last captured state per session and application.
    mac::StateStore states;
};

common::Result<common::Json> dispatch(DispatcherContext& context, const Request& request);

}  // namespace computer
