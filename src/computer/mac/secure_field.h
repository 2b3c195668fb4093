// Whether the text of a typing call would go into a secure (password) field, so the overlay
// can leave that text off the screen.
//
// The field is the element the call addresses (`element`, through the stored state), else
// the application's focused element. Asks the application through accessibility; runs on
// the request thread.
#pragma once

#include "common/json_fwd.h"
#include "computer/mac/state_store.h"

namespace computer::mac {

enum class FieldSecrecy {
    plain,    // not a secure field
    secure,   // subrole "AXSecureTextField"
    unknown,  // the field or its subrole could not be read
};

FieldSecrecy typing_field_secrecy(const StateStore& store, const TargetContext& context,
                                  const common::Json& args);

}  // namespace computer::mac
