#include "computer/ui/stop_target.h"

#include <cstdio>
#include <cstdlib>

#include "computer/ui/stop_registry.h"

namespace computer::ui {

namespace {

const ffi::ObjcClass& stop_target_class() {
    static const ffi::ObjcClass registered = [] {
        std::vector<ffi::ObjcMethod> methods;
        methods.push_back({std::string(kStopSelector),
                           [](const ffi::ObjcObject&, const ffi::ObjcObject&) { record_stop(); }});
        auto made = ffi::register_class(kStopTargetClass, std::move(methods));
        if (!made) {
            // Another class under this name would take the presses of Stop elsewhere.
            std::fprintf(stderr, "kov computer use: could not register %s: %s\n",
                         std::string(kStopTargetClass).c_str(), made.error().render().c_str());
            std::abort();
        }
        return *made;
    }();
    return registered;
}

}  // namespace

ffi::ObjcObject new_stop_target() {
    return ffi::new_instance(stop_target_class());
}

}  // namespace computer::ui
