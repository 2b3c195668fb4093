#include "computer/helper_main.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <thread>

#include "common/owned_temporaries.h"
#include "computer/ffi/appkit.h"
#include "computer/helper.h"
#include "computer/mac/screenshot_directory.h"

namespace computer {

namespace {

void* request_thread(void*) {
    helper::serve();
    // Immediate exit: the event loop, the stdin reader and overlay timers are not waited for.
    // Nothing of ours stays in the temporary folder.
    common::remove_owned_paths();
    std::_Exit(0);
}

}  // namespace

void helper_main() {
    // Before any other thread starts, so that every thread leaves the stop signals to the
    // one that cleans up.
    common::end_on_stop_signals();
    // Capture folders of helpers that were killed outright; nothing waits for this.
    std::thread([] { mac::remove_leftover_screenshot_directories(); }).detach();
    ffi::make_accessory_application();
    pthread_t thread;
    if (int err = pthread_create(&thread, nullptr, request_thread, nullptr); err != 0) {
        std::fprintf(stderr, "kov __computer: could not start the request thread: %s\n",
                     std::strerror(err));
        common::remove_owned_paths();
        std::_Exit(1);
    }
    pthread_detach(thread);
    ffi::run_application();
}

}  // namespace computer
