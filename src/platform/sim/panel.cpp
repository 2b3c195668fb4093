// This process's panels, their labels and buttons, through the desktop. A click on a
// button arrives as a desktop event and is sent to its target on the main queue.
#include <unistd.h>

#include <map>
#include <mutex>

#include "computer/ffi/appkit.h"
#include "platform/portable/objc_access.h"
#include "platform/sim/desktop_events.h"
#include "sim/client/call.h"

namespace computer::ffi {

namespace client = ::sim::client;

using common::Json;
using namespace platform::sim;

namespace {

Json rect_json(const Rect& r) {
    return Json::array({r.x, r.y, r.width, r.height});
}

Json color_json(const Color& c) {
    return Json::array({c.red, c.green, c.blue, c.alpha});
}

// Buttons of this process's panels and what a click on them sends.
struct Buttons {
    std::mutex mutex;
    std::map<std::pair<std::uint64_t, std::uint64_t>, ButtonTarget> by_control;
};

Buttons& buttons() {
    static Buttons* b = new Buttons;
    return *b;
}

void on_desktop_event(const Json& event) {
    if (event.value("event", "") != "click") return;
    auto panel = event.value("panel", std::uint64_t{0});
    auto control = event.value("control", std::uint64_t{0});
    ButtonTarget found;
    {
        Buttons& b = buttons();
        std::lock_guard lock(b.mutex);
        auto it = b.by_control.find({panel, control});
        if (it == b.by_control.end()) return;
        found = it->second;
    }
    send_click(found);
}

}  // namespace

struct PanelData {
    std::uint64_t window = 0;  // the desktop's window id; 0 when the desktop is unreachable
    Rect frame;
    bool visible = false;
};

namespace {

client::Reply panel_call(const PanelData& p, Json request) {
    request["panel"] = p.window;
    return client::call(std::move(request));
}

}  // namespace

Panel::Panel(const PanelSettings& s) : data_(std::make_unique<PanelData>()) {
    data_->frame = s.content;
    Json settings = {{"content", rect_json(s.content)},
                     {"style_mask", s.style_mask},
                     {"level", s.level},
                     {"floating", s.floating},
                     {"sharing_type", s.sharing_type},
                     {"collection_behavior", s.collection_behavior},
                     {"opaque", s.opaque},
                     {"background", color_json(s.background)},
                     {"has_shadow", s.has_shadow},
                     {"ignores_mouse", s.ignores_mouse_events}};
    client::Reply r = client::call(Json{{"op", "panel.create"}, {"settings", std::move(settings)}});
    if (r.ok() && r.value.is_number_unsigned()) data_->window = r.value.get<std::uint64_t>();
}

Panel::Panel(Panel&&) noexcept = default;
Panel& Panel::operator=(Panel&&) noexcept = default;

Panel::~Panel() {
    if (!data_ || !data_->window) return;
    (void)panel_call(*data_, Json{{"op", "panel.close"}});
    Buttons& b = buttons();
    std::lock_guard lock(b.mutex);
    std::erase_if(b.by_control, [&](const auto& e) { return e.first.first == data_->window; });
}

Rect Panel::frame() const {
    return data_ ? data_->frame : Rect{};
}

void Panel::set_frame(Rect frame, bool) {
    if (!data_) return;
    data_->frame = frame;
    if (data_->window)
        (void)panel_call(*data_, Json{{"op", "panel.frame"}, {"frame", rect_json(frame)}});
}

void Panel::order_front_regardless() {
    if (!data_ || !data_->window) return;
    data_->visible = true;
    (void)panel_call(*data_, Json{{"op", "panel.show"}});
}

void Panel::order_out() {
    if (!data_ || !data_->window) return;
    data_->visible = false;
    (void)panel_call(*data_, Json{{"op", "panel.hide"}});
}

bool Panel::is_visible() const {
    return data_ && data_->visible;
}

PanelControl Panel::add_label(std::string_view text, Rect frame, const LabelStyle& style) {
    if (!data_ || !data_->window) return {};
    client::Reply r = panel_call(*data_, Json{{"op", "panel.label"},
                                              {"text", text},
                                              {"frame", rect_json(frame)},
                                              {"font_size", style.font_size},
                                              {"line_break_mode", style.line_break_mode},
                                              {"color", color_json(style.text_color)}});
    if (!r.ok() || !r.value.is_number_unsigned()) return {};
    return PanelControl{r.value.get<std::uint64_t>()};
}

void Panel::set_label_text(PanelControl label, std::string_view text) {
    if (!data_ || !data_->window || !label.id) return;
    (void)panel_call(*data_, Json{{"op", "panel.set_text"}, {"control", label.id}, {"text", text}});
}

PanelControl Panel::add_button(std::string_view title, Rect frame, const ObjcObject& target,
                               std::string_view selector) {
    if (!data_ || !data_->window) return {};
    client::Reply r = panel_call(
        *data_, Json{{"op", "panel.button"}, {"text", title}, {"frame", rect_json(frame)}});
    if (!r.ok() || !r.value.is_number_unsigned()) return {};
    PanelControl control{r.value.get<std::uint64_t>()};
    {
        Buttons& b = buttons();
        std::lock_guard lock(b.mutex);
        b.by_control[{data_->window, control.id}] =
            ButtonTarget{ObjcAccess::data(target), std::string(selector)};
    }
    listen_for_events(on_desktop_event);
    return control;
}

}  // namespace computer::ffi
