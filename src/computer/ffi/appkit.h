// The application object, its event loop, the main dispatch queue, and the AppKit pieces the
// helper uses: screens, running applications, run-time classes and floating panels.
//
// The main thread runs `run_application` and never leaves it; every other thread reaches the
// main thread through `main_queue_async` (fire and forget) or `main_queue_sync` (waits until
// the block has run). Calling `main_queue_sync` from the main thread runs the block in place.
// The event loop also delivers the person's clicks on this process's panels: a button's
// target method runs on the main thread.
//
// Panels and their labels and buttons are main-thread objects: make, change and drop them on
// the main thread only. Screens, running applications and class registration may be used
// from any thread.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "computer/ffi/geometry.h"

namespace computer::ffi {

// The shared application object becomes an accessory application: no Dock icon, no menu
// bar, but it may own windows (the overlay panels).
void make_accessory_application();

// Runs the application's event loop on the calling (main) thread. Does not return.
[[noreturn]] void run_application();

// Serves the main queue on the calling thread until `deadline`, for programs and tests that
// drive the loop themselves instead of `run_application`.
void serve_main_queue_until(std::chrono::steady_clock::time_point deadline);

void main_queue_async(std::function<void()> block);
void main_queue_sync(const std::function<void()>& block);

// Whether the calling thread is the process's main thread.
bool is_main_thread();

// --- screens (AppKit coordinates: origin at the bottom left of the primary screen) ---

struct Screen {
    Rect frame;
    Rect visible_frame;  // without the menu bar and the Dock
    double backing_scale = 1.0;
};

// Every screen, the primary one (with the menu bar) first. May be empty.
std::vector<Screen> screens();
// The screen with the keyboard focus, if any.
std::optional<Screen> main_screen();

// --- running applications ---

// Activate the application even if another one is active.
inline constexpr std::uint32_t kActivateIgnoringOtherApps = 2;

class RunningApplication {
  public:
    // The running application with process id `pid`, if there is one.
    static std::optional<RunningApplication> with_pid(pid_t pid);

    pid_t pid() const { return pid_; }
    // Asks the system to make the application active; true when the request was accepted.
    bool activate(std::uint32_t options) const;
    bool is_active() const;

  private:
    explicit RunningApplication(pid_t pid) : pid_(pid) {}
    pid_t pid_;
};

// --- run-time classes and their objects ---

struct ObjcClassData;
struct ObjcObjectData;

// A class registered at run time; lives for the rest of the process.
class ObjcClass {
  public:
    const std::string& name() const;

  private:
    friend struct ObjcAccess;
    explicit ObjcClass(const ObjcClassData* data) : data_(data) {}
    const ObjcClassData* data_;
};

// An owned reference to an instance (copy retains, destruction releases).
class ObjcObject {
  public:
    ObjcObject() = default;
    explicit operator bool() const { return data_ != nullptr; }
    // Runs the instance method `selector` with `sender`; false when the class has no such
    // method.
    bool send(std::string_view selector, const ObjcObject& sender) const;

  private:
    friend struct ObjcAccess;
    std::shared_ptr<ObjcObjectData> data_;
};

// One instance method: its selector ("stop:") and its body, called with the receiver and
// the sender.
struct ObjcMethod {
    std::string selector;
    std::function<void(const ObjcObject& self, const ObjcObject& sender)> body;
};

// Registers a direct subclass of the root object class with the given methods. Fails when a
// class of that name already exists (the caller decides whether that is fatal).
common::Result<ObjcClass> register_class(std::string_view name, std::vector<ObjcMethod> methods);
// A new instance of a registered class.
ObjcObject new_instance(const ObjcClass& cls);

// --- floating panels (main thread only) ---

struct Color {
    double red = 0, green = 0, blue = 0, alpha = 1;
    static Color white(double white, double alpha) { return {white, white, white, alpha}; }
    static Color system_blue() { return {0.0, 0.478, 1.0, 1.0}; }
    Color with_alpha(double a) const { return {red, green, blue, a}; }
};

// How a panel is made and kept (the platform's numbers where it has them).
struct PanelSettings {
    Rect content;                    // AppKit coordinates
    std::uint64_t style_mask = 128;  // non-activating panel
    int backing = 2;                 // buffered
    int level = 25;                  // status-window level
    bool hides_on_deactivate = false;
    bool floating = true;
    bool becomes_key_only_if_needed = true;
    int sharing_type = 0;  // other processes cannot read the contents
    std::uint64_t collection_behavior = 337;
    bool opaque = false;
    Color background = Color::white(0.12, 0.92);
    bool has_shadow = true;
    bool ignores_mouse_events = false;  // clicks pass through to the windows below
};

struct LabelStyle {
    int line_break_mode = 4;  // truncate the tail
    Color text_color = Color::white(1.0, 1.0);
    double font_size = 12.5;
};

struct PanelData;

// A label or button inside a panel; valid while its panel lives.
struct PanelControl {
    std::uint64_t id = 0;
};

// A floating panel: a window of this process on the desktop. Made hidden; dropped (closed)
// when the handle is destroyed.
class Panel {
  public:
    explicit Panel(const PanelSettings& settings);
    Panel(Panel&&) noexcept;
    Panel& operator=(Panel&&) noexcept;
    ~Panel();

    // Frames are in AppKit coordinates.
    Rect frame() const;
    void set_frame(Rect frame, bool display);
    void order_front_regardless();
    void order_out();
    bool is_visible() const;

    // A one-line text label at `frame` within the content area.
    PanelControl add_label(std::string_view text, Rect frame, const LabelStyle& style);
    void set_label_text(PanelControl label, std::string_view text);
    // A push button at `frame` within the content area; a click sends `selector` to
    // `target` on the main thread, with the button as sender. The panel does not keep the
    // target alive.
    PanelControl add_button(std::string_view title, Rect frame, const ObjcObject& target,
                            std::string_view selector);

  private:
    std::unique_ptr<PanelData> data_;
};

}  // namespace computer::ffi
