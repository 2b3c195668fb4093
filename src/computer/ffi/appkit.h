// The application object, its event loop and the main dispatch queue.
//
// The main thread runs `run_application` and never leaves it; every other thread reaches the
// main thread through `main_queue_async` (fire and forget) or `main_queue_sync` (waits until
// the block has run). Calling `main_queue_sync` from the main thread runs the block in place.
#pragma once

#include <functional>

namespace computer::ffi {

// The shared application object becomes an accessory application: no Dock icon, no menu
// bar, but it may own windows (the overlay panels).
void make_accessory_application();

// Runs the application's event loop on the calling (main) thread. Does not return.
[[noreturn]] void run_application();

void main_queue_async(std::function<void()> block);
void main_queue_sync(const std::function<void()>& block);

// Whether the calling thread is the process's main thread.
bool is_main_thread();

}  // namespace computer::ffi
