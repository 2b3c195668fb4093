// A Linux desktop's words: accessibility is the desktop's accessibility bus with the toolkits'
// support switched on, applications are its desktop entries, a window the helper cannot read
// is most often that of an application that never joined the accessibility bus, and X11
// delivers key events only to the focused window, so ignored text is retried in the
// foreground.
#include "computer/ffi/wording.h"

#include "platform/freedesktop/atspi_apps.h"

namespace computer::ffi {

std::string_view this_machine() {
    return "this computer";
}

std::string_view accessibility_missing_text() {
    return "permission_missing: accessibility. The desktop's accessibility is off, or its "
           "accessibility bus lists no application: turn it on (computer.permissions {request: "
           "true} does) and start the applications again; the helper's README says what each "
           "toolkit needs.";
}

std::string no_installed_app_text(std::string_view app) {
    return "no app `" + std::string(app) +
           "` found among the desktop entries (applications/*.desktop of the XDG data folders) "
           "or by entry id";
}

std::string no_window_text(std::string_view name, pid_t pid) {
    if (platform::linux_desktop::bus_name_of_pid(pid).empty()) {
        return std::string(name) +
               " is not on the accessibility bus; its toolkit's accessibility was off when it "
               "started: quit it and open it again (computer_open_app) now that accessibility "
               "is on (the helper's README says what each toolkit needs)";
    }
    return "the app has no window on this desktop; open one (computer_open_app) or switch to it";
}

std::string_view ignored_insertion_retry() {
    return "foreground: true";
}

}  // namespace computer::ffi
