// The messaging timeouts, one table for the process, and an element's process id.
#include "platform/portable/element_process.h"

#include <map>
#include <mutex>

#include "computer/ffi/accessibility.h"

namespace platform::portable {

namespace {

// The platform's timeout for processes nobody set one for.
constexpr float kDefaultTimeout = 6.0f;

struct Timeouts {
    std::mutex mutex;
    float global = kDefaultTimeout;
    std::map<pid_t, float> per_process;
};

Timeouts& timeouts() {
    static Timeouts* t = new Timeouts;
    return *t;
}

}  // namespace

float messaging_timeout(const CfElement& e) {
    Timeouts& t = timeouts();
    std::lock_guard lock(t.mutex);
    if (e.system_wide) return t.global;
    auto it = t.per_process.find(e.pid);
    return it == t.per_process.end() ? t.global : it->second;
}

}  // namespace platform::portable

namespace computer::ffi {

using namespace platform::portable;

AxCode ax_set_messaging_timeout(CfRef element, float seconds) {
    const CfElement* e = as_element(element);
    if (!e || !(seconds >= 0)) return kAxErrorIllegalArgument;
    Timeouts& t = timeouts();
    std::lock_guard lock(t.mutex);
    float value = seconds == 0 ? kDefaultTimeout : seconds;  // 0 restores the default
    if (e->system_wide) {
        t.global = value;
    } else {
        t.per_process[e->pid] = value;
    }
    return kAxSuccess;
}

AxResult<pid_t> ax_element_pid(CfRef element) {
    const CfElement* e = as_element(element);
    if (!e || e->system_wide) return std::unexpected(kAxErrorIllegalArgument);
    return e->pid;
}

}  // namespace computer::ffi
