#include "computer/helper_main.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "computer/ffi/appkit.h"
#include "computer/helper.h"

namespace computer {

namespace {

void* request_thread(void*) {
    helper::serve();
    // Immediate exit: the event loop, the stdin reader and overlay timers are not waited for.
    std::_Exit(0);
}

}  // namespace

void helper_main() {
    ffi::make_accessory_application();
    pthread_t thread;
    if (int err = pthread_create(&thread, nullptr, request_thread, nullptr); err != 0) {
        std::fprintf(stderr, "kov __computer: could not start the request thread: %s\n",
                     std::strerror(err));
        std::_Exit(1);
    }
    pthread_detach(thread);
    ffi::run_application();
}

}  // namespace computer
