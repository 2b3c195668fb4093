// What the person does over time without being asked each moment: typing on for a while,
// and switching to another application after some more posted events or at a set time.
// Nothing runs between requests: each request first catches up with what is due.
#include "sim/engine/engine.h"
#include "sim/launch.h"

namespace sim {

pid_t Engine::person_brings_to_front(const std::string& bundle_id) {
    pid_t found = 0;
    for (const auto& [pid, app] : m_.apps)
        if (!app.bundle_id.empty() && app.bundle_id == bundle_id) {
            found = pid;
            break;
        }
    if (!found) return 0;
    activate_app(m_, found);
    log({{"kind", "activate"}, {"pid", found}, {"by", "person"}});
    return found;
}

void Engine::keep_typing(double seconds, std::chrono::steady_clock::duration every) {
    auto now = std::chrono::steady_clock::now();
    m_.last_input = m_.last_input_at(now);
    m_.typing.reset();
    if (seconds <= 0) return;
    auto length = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
    m_.typing = TypingSpell{now, now + length, every};
}

void Engine::count_posted_event() {
    if (!m_.planned_switch || !m_.planned_switch->events_left) return;
    if (--*m_.planned_switch->events_left > 0) return;
    std::string bundle = m_.planned_switch->bundle_id;
    m_.planned_switch.reset();
    person_brings_to_front(bundle);
}

void Engine::run_due_switch() {
    if (!m_.planned_switch || !m_.planned_switch->at) return;
    if (std::chrono::steady_clock::now() < *m_.planned_switch->at) return;
    std::string bundle = m_.planned_switch->bundle_id;
    m_.planned_switch.reset();
    person_brings_to_front(bundle);
}

}  // namespace sim
