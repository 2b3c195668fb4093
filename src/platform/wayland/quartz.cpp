// The window list from sway's IPC (window_list.h), input through the compositor's virtual pointer
// and keyboard (virtual_input.h), and screen capture as the compositor's screen copy.
//
// No Wayland protocol delivers input to one process: background input that would need events
// is refused, as on X11, and background work goes through the accessibility actions.
#include "computer/ffi/quartz.h"

#include <map>
#include <mutex>

#include "computer/ffi/bundle.h"
#include "platform/freedesktop/window_system.h"
#include "platform/portable/cf_object.h"
#include "platform/portable/process_executable.h"
#include "platform/wayland/idle_watch.h"
#include "platform/wayland/sway_ipc.h"
#include "platform/wayland/virtual_input.h"
#include "platform/wayland/window_list.h"

namespace computer::ffi {

using namespace platform::portable;

namespace {

Cf bounds_dictionary(const Rect& r) {
    return make_cf_dictionary({{"Height", make_cf_double(r.height)},
                               {"Width", make_cf_double(r.width)},
                               {"X", make_cf_double(r.x)},
                               {"Y", make_cf_double(r.y)}});
}

// The application's name as its desktop entry gives it, else its Wayland app id, else its
// executable's file name. Kept per process.
std::string owner_name(const platform::wayland::SwayWindow& w) {
    static std::mutex mutex;
    static std::map<pid_t, std::string> names;
    {
        std::lock_guard lock(mutex);
        if (auto it = names.find(w.pid); it != names.end()) return it->second;
    }
    std::string name;
    if (std::optional<std::string> entry = process_bundle_path(w.pid)) {
        Cf bundle = bundle_open(*entry);
        name = cf_string(bundle_info_value(bundle.get(), "CFBundleName").get()).value_or("");
    }
    if (name.empty()) name = w.app_id;
    if (name.empty()) {
        if (std::optional<std::string> exe = process_executable_path(w.pid))
            name = exe->substr(exe->rfind('/') + 1);
    }
    std::lock_guard lock(mutex);
    names[w.pid] = name;
    return name;
}

}  // namespace

void post_event_hid(CfRef event) {
    if (const CfEvent* e = as_event(event)) platform::wayland::post_virtual_input(*e);
}

void post_event_to_pid(pid_t, CfRef) {
    // Nothing is posted: the compositor gives input only to the focused surface and the
    // pointer's.
}

bool can_post_to_pid() {
    return false;
}

double seconds_since_last_input() {
    return platform::wayland::seconds_since_person_input();
}

Cf copy_on_screen_windows() {
    if (!platform::wayland::sway_socket_path()) return {};
    std::vector<Cf> items;
    for (const platform::wayland::SwayWindow& w : platform::wayland::current_windows()) {
        std::vector<std::pair<std::string, Cf>> entries = {
            {std::string(kWindowNumber), make_cf_integer(w.id)},
            {std::string(kWindowOwnerPid), make_cf_integer(w.pid)},
            {std::string(kWindowLayer), make_cf_integer(0)},
            {std::string(kWindowAlpha), make_cf_double(1.0)},
            {std::string(kWindowBounds), bounds_dictionary(w.content)},
        };
        if (std::string owner = owner_name(w); !owner.empty())
            entries.emplace_back(std::string(kWindowOwnerName), make_cf_string(owner));
        if (!w.title.empty())
            entries.emplace_back(std::string(kWindowName), make_cf_string(w.title));
        items.push_back(make_cf_dictionary(std::move(entries)));
    }
    return make_cf_array(std::move(items));
}

bool screen_capture_allowed() {
    return platform::wayland::sway_socket_path().has_value();
}

bool request_screen_capture() {
    return screen_capture_allowed();
}

}  // namespace computer::ffi
