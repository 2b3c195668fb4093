#include "sim/engine/person_pointer.h"

#include <algorithm>
#include <cmath>

#include "sim/engine/request.h"

namespace sim {

namespace {

common::Result<Point> point_of(const Json& request, const char* x, const char* y) {
    std::optional<double> px = req_number(request, x), py = req_number(request, y);
    if (!px || !py)
        return common::fail(std::string("bad request: \"") + x + "\" and \"" + y +
                            "\" must be numbers");
    return Point{*px, *py};
}

pid_t owner_at(const Engine& engine, Point p) {
    const Window* w = engine.window_at(p, std::nullopt, true);
    return w ? w->pid : 0;
}

}  // namespace

common::Result<Json> person_drag(Engine& engine, const Json& request) {
    const Point from = TRY(point_of(request, "x", "y"));
    const Point to = TRY(point_of(request, "to_x", "to_y"));
    engine.touch_input();
    engine.log({{"kind", "person"},
                {"action", "drag"},
                {"x", from.x},
                {"y", from.y},
                {"to_x", to.x},
                {"to_y", to.y}});
    engine.model().pointer = from;
    engine.mouse_down(owner_at(engine, from), from, 0, 1, true);
    const double distance = std::hypot(to.x - from.x, to.y - from.y);
    const int steps = std::max(1, static_cast<int>(std::ceil(distance / 10)));
    for (int i = 1; i <= steps; ++i) {
        const double f = static_cast<double>(i) / steps;
        const Point p{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
        engine.model().pointer = p;
        engine.mouse_dragged(p);
    }
    engine.mouse_up(owner_at(engine, to), to, 0, 1, true);
    return 0;
}

common::Result<Json> person_scroll(Engine& engine, const Json& request) {
    const Point p = TRY(point_of(request, "x", "y"));
    const std::int64_t lines = req_integer(request, "lines").value_or(0);
    const std::int64_t sideways = req_integer(request, "sideways").value_or(0);
    if (std::abs(lines) > 1000 || std::abs(sideways) > 1000)
        return common::fail("bad request: at most 1000 lines a turn of the wheel");
    engine.touch_input();
    engine.model().pointer = p;
    engine.log({{"kind", "person"},
                {"action", "scroll"},
                {"x", p.x},
                {"y", p.y},
                {"lines", Json::array({lines, sideways})}});
    engine.scroll_at(owner_at(engine, p), p, lines, sideways, true);
    return 0;
}

}  // namespace sim
