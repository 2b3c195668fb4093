#include "platform/freedesktop/atspi_apps.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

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

// Toolkits join the bus a moment after their first window shows (GTK 4 about a second
// after): a process younger than this is waited for until it is this old.
constexpr std::chrono::milliseconds kJoiningTime{4000};
constexpr std::chrono::milliseconds kJoiningPoll{100};

// How long ago process `pid` started; nothing when it cannot be told.
std::optional<std::chrono::milliseconds> process_age(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return std::nullopt;
    // The fields after the command's name, which is in parentheses and may hold spaces; the
    // start time is the 22nd field, the 20th of these.
    std::size_t close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    for (int i = 0; i < 20 && fields >> field; ++i) {
    }
    double uptime = 0;
    std::ifstream uptime_file("/proc/uptime");
    if (!(uptime_file >> uptime) || field.empty()) return std::nullopt;
    const double started = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return std::chrono::milliseconds(static_cast<long>((uptime - started) * 1000));
}

std::string look_up(pid_t pid) {
    Registry& r = registry();
    std::map<pid_t, std::string> all = look_up_all();
    std::lock_guard lock(r.mutex);
    r.bus_names = std::move(all);
    auto it = r.bus_names.find(pid);
    return it == r.bus_names.end() ? std::string() : it->second;
}

}  // namespace

std::string bus_name_of_pid(pid_t pid) {
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        if (auto it = r.bus_names.find(pid); it != r.bus_names.end()) return it->second;
    }
    for (;;) {
        std::string name = look_up(pid);
        if (!name.empty()) return name;
        std::optional<std::chrono::milliseconds> age = process_age(pid);
        if (!age || *age >= kJoiningTime) return {};
        std::this_thread::sleep_for(kJoiningPoll);
    }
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
