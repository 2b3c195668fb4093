// FIXME(desktop client): every call here answers as if no desktop were reachable, until the
// client of the simulated desktop replaces this file.
#include "computer/ffi/accessibility.h"
#include "computer/ffi/appkit.h"
#include "computer/ffi/bundle.h"
#include "computer/ffi/quartz.h"
#include "platform/sim/cf_object.h"
#include "platform/sim/desktop_root.h"

namespace platform::sim {
std::string desktop_root() {
    return {};
}
}  // namespace platform::sim

namespace computer::ffi {

using namespace platform::sim;

bool ax_is_trusted(bool) {
    return false;
}
Cf ax_application_element(pid_t pid) {
    return make_object<CfElement>(pid, 0);
}
Cf ax_system_wide_element() {
    return make_object<CfElement>(0, 0, true);
}
AxCode ax_set_messaging_timeout(CfRef, float) {
    return kAxErrorApiDisabled;
}
AxResult<Cf> ax_copy_attribute(CfRef, std::string_view) {
    return std::unexpected(kAxErrorApiDisabled);
}
AxResult<Cf> ax_copy_attributes(CfRef, CfRef) {
    return std::unexpected(kAxErrorApiDisabled);
}
AxCode ax_set_attribute(CfRef, std::string_view, CfRef) {
    return kAxErrorApiDisabled;
}
AxResult<bool> ax_is_attribute_settable(CfRef, std::string_view) {
    return std::unexpected(kAxErrorApiDisabled);
}
AxCode ax_perform_action(CfRef, std::string_view) {
    return kAxErrorApiDisabled;
}
AxResult<Cf> ax_copy_action_names(CfRef) {
    return std::unexpected(kAxErrorApiDisabled);
}
AxResult<Cf> ax_element_at_position(CfRef, float, float) {
    return std::unexpected(kAxErrorApiDisabled);
}
AxResult<pid_t> ax_element_pid(CfRef element) {
    if (auto* e = as_element(element)) return e->pid;
    return std::unexpected(kAxErrorIllegalArgument);
}
AxResult<std::uint32_t> ax_window_id(CfRef) {
    return std::unexpected(kAxErrorApiDisabled);
}

Cf event_source_new() {
    return make_object<CfEventSource>();
}
Cf mouse_event_new(CfRef, EventType, Point, MouseButton) {
    return make_object<CfEvent>();
}
void event_set_click_state(CfRef, std::int64_t) {}
Cf key_event_new(CfRef, std::uint16_t, bool) {
    return make_object<CfEvent>();
}
void event_set_flags(CfRef, std::uint64_t) {}
void event_set_unicode(CfRef, std::u16string_view) {}
Cf scroll_event_new(CfRef, std::int32_t, std::int32_t) {
    return make_object<CfEvent>();
}
void event_set_location(CfRef, Point) {}
void post_event_hid(CfRef) {}
void post_event_to_pid(pid_t, CfRef) {}
double seconds_since_last_input() {
    return 0;
}
Cf copy_on_screen_windows() {
    return {};
}
std::optional<Rect> rect_from_bounds(CfRef) {
    return std::nullopt;
}
bool screen_capture_allowed() {
    return false;
}
bool request_screen_capture() {
    return false;
}

Cf bundle_open(std::string_view) {
    return {};
}
Cf bundle_identifier(CfRef) {
    return {};
}
Cf bundle_info_value(CfRef, std::string_view) {
    return {};
}
std::optional<std::string> process_executable_path(pid_t) {
    return std::nullopt;
}

std::vector<Screen> screens() {
    return {};
}
std::optional<Screen> main_screen() {
    return std::nullopt;
}
std::optional<RunningApplication> RunningApplication::with_pid(pid_t) {
    return std::nullopt;
}
bool RunningApplication::activate(std::uint32_t) const {
    return false;
}
bool RunningApplication::is_active() const {
    return false;
}

struct PanelData {
    Rect frame;
};
Panel::Panel(const PanelSettings& settings) : data_(std::make_unique<PanelData>()) {
    data_->frame = settings.content;
}
Panel::Panel(Panel&&) noexcept = default;
Panel& Panel::operator=(Panel&&) noexcept = default;
Panel::~Panel() = default;
Rect Panel::frame() const {
    return data_ ? data_->frame : Rect{};
}
void Panel::set_frame(Rect frame, bool) {
    if (data_) data_->frame = frame;
}
void Panel::order_front_regardless() {}
void Panel::order_out() {}
bool Panel::is_visible() const {
    return false;
}
PanelControl Panel::add_label(std::string_view, Rect, const LabelStyle&) {
    return {};
}
void Panel::set_label_text(PanelControl, std::string_view) {}
PanelControl Panel::add_button(std::string_view, Rect, const ObjcObject&, std::string_view) {
    return {};
}

}  // namespace computer::ffi
