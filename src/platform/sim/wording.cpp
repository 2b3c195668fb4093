// A Mac's words: the person grants accessibility in System Settings, applications are kept in
// /Applications, windows live on Spaces, and text an application ignored can be typed again as
// key events posted to it in the background.
#include "computer/ffi/wording.h"

namespace computer::ffi {

std::string_view this_machine() {
    return "this Mac";
}

std::string_view accessibility_missing_text() {
    return "permission_missing: accessibility. Grant this app Accessibility in System Settings "
           "→ Privacy & Security (computer.permissions {request: true} opens it).";
}

std::string no_installed_app_text(std::string_view app) {
    return "no app `" + std::string(app) + "` found in /Applications or by bundle id";
}

std::string no_window_text(std::string_view, pid_t) {
    return "the app has no window on this Space; open one (computer_open_app) or switch to it";
}

std::string_view ignored_insertion_retry() {
    return "via: \"keys\"";
}

}  // namespace computer::ffi
