// Start-up of the helper proper: accessory application, request thread, event loop.
#pragma once

namespace computer {

// Makes the process an accessory application, starts the request thread (which ends the
// process with 0 when the request loop returns) and runs the event loop on the calling main
// thread. Does not return.
[[noreturn]] void helper_main();

}  // namespace computer
