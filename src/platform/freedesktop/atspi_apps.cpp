#include "platform/freedesktop/atspi_apps.h"

#include <map>
#include <mutex>

#include "platform/freedesktop/atspi_bus.h"

namespace platform::linux_desktop {

namespace {

constexpr int kLookupTimeoutMs = 2000;

struct Registry {
    std::mutex mutex;
    std::map<pid_t, std::string> bus_names;
};

Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

std::vector<ObjectRef> listed_applications() {
    Reply listed = call_one(
        method_call({"org.a11y.atspi.Registry", kRootPath}, kAccessibleInterface, "GetChildren"),
        kLookupTimeoutMs);
    if (!listed) return {};
    return read_objects(listed->get());
}

// Every accessible application's bus name with its process, in one batch.
std::map<pid_t, std::string> look_up_all() {
    std::map<pid_t, std::string> out;
    std::vector<ObjectRef> apps = listed_applications();
    std::vector<Message> calls;
    for (const ObjectRef& app : apps) {
        Message call = method_call({DBUS_SERVICE_DBUS, DBUS_PATH_DBUS}, DBUS_INTERFACE_DBUS,
                                   "GetConnectionUnixProcessID");
        append_string(call.get(), app.bus.c_str());
        calls.push_back(std::move(call));
    }
    std::vector<Reply> pids = call_all(std::move(calls), kLookupTimeoutMs);
    for (std::size_t i = 0; i < apps.size(); ++i) {
        if (!pids[i]) continue;
        if (auto pid = read_u32(pids[i]->get())) out[static_cast<pid_t>(*pid)] = apps[i].bus;
    }
    return out;
}

}  // namespace

std::string bus_name_of_pid(pid_t pid) {
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        if (auto it = r.bus_names.find(pid); it != r.bus_names.end()) return it->second;
    }
    std::map<pid_t, std::string> all = look_up_all();
    std::lock_guard lock(r.mutex);
    r.bus_names = std::move(all);
    auto it = r.bus_names.find(pid);
    return it == r.bus_names.end() ? std::string() : it->second;
}

bool any_application_listed() {
    return !listed_applications().empty();
}

void forget_pid(pid_t pid) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.bus_names.erase(pid);
}

}  // namespace platform::linux_desktop
