// The log of what clients read from the desktop: attribute reads, element and action
// look-ups, window lists and window captures, each an entry of kind "read" in the event log
// with the call and its caller, while the log is switched on. It lets a test show that a
// refused call read nothing, and time the pauses between an action and the reads of the
// capture that answers it. Off by default: a capture reads hundreds of attributes.
//
// While it is on, what clients put on their panels is noted too (kind "panel_call": a
// panel's new frame in screen coordinates, a label's text), since a panel shown for a moment
// is gone before anyone can look at it.
#include "sim/engine/appkit_coordinates.h"
#include "sim/engine/protocol_areas.h"
#include "sim/engine/request.h"
#include "sim/values.h"

namespace sim {

namespace {

struct ReadCall {
    std::string_view name;
    // The request members the entry keeps beside the call and the caller.
    std::initializer_list<const char*> kept;
};

const ReadCall kReadCalls[] = {
    {"ax.get", {"el", "attr"}},  {"ax.getm", {"el", "attrs"}},
    {"ax.actions", {"el"}},      {"ax.settable", {"el", "attr"}},
    {"ax.at", {"el", "x", "y"}}, {"ax.window_id", {"el"}},
    {"cg.windows", {}},          {"capture.window", {"window"}},
    {"screenshot", {}},
};

// {"on": bool} switches the log (the answer is the setting); without "on" the answer is the
// read entries after number "since".
Answer reads_verb(Engine& engine, const Json& request) {
    Model& m = engine.model();
    if (request.contains("on")) {
        std::optional<bool> on = req_bool(request, "on");
        if (!on) return Answer::fail("bad request: \"on\" must be a boolean");
        m.log_reads = *on;
        return Answer::of(Json{{"on", *on}});
    }
    const std::int64_t since = std::max<std::int64_t>(req_integer(request, "since").value_or(0), 0);
    return Answer::of(m.log.entries_after(static_cast<std::uint64_t>(since), "read"));
}

// A panel's frame or text as the client sets it.
std::optional<Json> panel_change(const Model& m, std::string_view op, const Json& request) {
    Json entry = {{"kind", "panel_call"}, {"call", op}, {"panel", request.value("panel", Json())}};
    if (op == "panel.frame") {
        std::optional<Rect> frame = rect_from_array(request.value("frame", Json()));
        if (!frame) return std::nullopt;
        entry["bounds"] = rect_to_array(from_appkit(m, *frame));
        return entry;
    }
    if (op == "panel.label" || op == "panel.button" || op == "panel.set_text") {
        entry["text"] = request.value("text", Json());
        return entry;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Answer> read_call(Engine& engine, std::string_view op, const Json& request,
                                const Caller& caller) {
    if (op == "reads") return reads_verb(engine, request);
    if (!engine.model().log_reads) return std::nullopt;
    if (std::optional<Json> change = panel_change(engine.model(), op, request)) {
        (*change)["caller"] = caller.pid;
        engine.log(std::move(*change));
        return std::nullopt;
    }
    const ReadCall* read = find_row(kReadCalls, op);
    if (!read) return std::nullopt;
    Json entry = {{"kind", "read"}, {"call", op}, {"caller", caller.pid}};
    for (const char* member : read->kept)
        if (auto it = request.find(member); it != request.end()) entry[member] = *it;
    engine.log(std::move(entry));
    // Only seen here: the call's own area answers it.
    return std::nullopt;
}

}  // namespace sim
