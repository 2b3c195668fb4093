// The Stop button's target: `KovComputerStopTarget`, a class registered at run time once per
// process as a direct subclass of the root object class, with the one method "stop:" that
// records a press of Stop in the process's Stop registry.
//
// The class is registered on first use; if a class of that name exists already, that is
// fatal (the process reports it on stderr and aborts). Any thread may ask for an instance;
// the button delivers "stop:" on the main thread.
#pragma once

#include <string_view>

#include "computer/ffi/appkit.h"

namespace computer::ui {

inline constexpr std::string_view kStopTargetClass = "KovComputerStopTarget";
inline constexpr std::string_view kStopSelector = "stop:";

// A new instance of the Stop target class.
ffi::ObjcObject new_stop_target();

}  // namespace computer::ui
