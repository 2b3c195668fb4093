// Events posted through XTest (they are made in platform/portable/input_events.cpp), the
// window list from the X display, the idle time from the screen saver extension, and
// screen-capture permission as the display's readability.
//
// Modifier flags press X modifiers around a key: Command and Control are Control (the
// shortcuts agents send for a Mac, such as cmd+a or cmd+c, are Control ones on this desktop),
// Option is Alt, Shift is Shift. A typed character whose key symbol no key has is put on a
// spare key code for the press. An event's click count is not sent: X counts clicks itself,
// from their timing.
#include "computer/ffi/quartz.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/scrnsaver.h>
#include <X11/keysym.h>

#include <array>
#include <map>
#include <mutex>
#include <utility>

#include "computer/ffi/bundle.h"
#include "platform/linux/x11_display.h"
#include "platform/portable/cf_object.h"

namespace computer::ffi {

using namespace platform::portable;
using namespace platform::linux_desktop;

namespace {

// The X key symbols of the Mac's virtual key codes the helper sends.
constexpr std::array<std::pair<std::uint16_t, KeySym>, 70> kKeys = {{
    {0, XK_a},         {1, XK_s},           {2, XK_d},
    {3, XK_f},         {4, XK_h},           {5, XK_g},
    {6, XK_z},         {7, XK_x},           {8, XK_c},
    {9, XK_v},         {11, XK_b},          {12, XK_q},
    {13, XK_w},        {14, XK_e},          {15, XK_r},
    {16, XK_y},        {17, XK_t},          {18, XK_1},
    {19, XK_2},        {20, XK_3},          {21, XK_4},
    {22, XK_6},        {23, XK_5},          {24, XK_equal},
    {25, XK_9},        {26, XK_7},          {27, XK_minus},
    {28, XK_8},        {29, XK_0},          {30, XK_bracketright},
    {31, XK_o},        {32, XK_u},          {33, XK_bracketleft},
    {34, XK_i},        {35, XK_p},          {36, XK_Return},
    {37, XK_l},        {38, XK_j},          {39, XK_apostrophe},
    {40, XK_k},        {41, XK_semicolon},  {42, XK_backslash},
    {43, XK_comma},    {44, XK_slash},      {45, XK_n},
    {46, XK_m},        {47, XK_period},     {48, XK_Tab},
    {49, XK_space},    {50, XK_grave},      {51, XK_BackSpace},
    {53, XK_Escape},   {122, XK_F1},        {120, XK_F2},
    {99, XK_F3},       {118, XK_F4},        {96, XK_F5},
    {97, XK_F6},       {98, XK_F7},         {100, XK_F8},
    {101, XK_F9},      {109, XK_F10},       {103, XK_F11},
    {111, XK_F12},     {115, XK_Home},      {119, XK_End},
    {116, XK_Page_Up}, {121, XK_Page_Down}, {117, XK_Delete},
    {123, XK_Left},
}};

KeySym keysym_of_code(std::uint16_t code) {
    switch (code) {
        case 124:
            return XK_Right;
        case 125:
            return XK_Down;
        case 126:
            return XK_Up;
        default:
            break;
    }
    for (const auto& [mac, sym] : kKeys)
        if (mac == code) return sym;
    return NoSymbol;
}

KeySym keysym_of_unicode(const std::u16string& units) {
    std::uint32_t c = units[0];
    if (c >= 0xD800 && c < 0xDC00 && units.size() > 1)
        c = 0x10000 + ((c - 0xD800) << 10) + (units[1] - 0xDC00);
    if (c == '\n' || c == '\r') return XK_Return;
    if (c == '\t') return XK_Tab;
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return c;
    return 0x01000000 | c;
}

// A key code with no symbols, borrowed to type characters no key has.
KeyCode spare_keycode(Display* display) {
    int low = 0, high = 0;
    XDisplayKeycodes(display, &low, &high);
    int per = 0;
    KeySym* map = XGetKeyboardMapping(display, low, high - low + 1, &per);
    KeyCode spare = 0;
    for (int code = high; code >= low && map; --code) {
        bool empty = true;
        for (int i = 0; i < per; ++i) empty = empty && map[(code - low) * per + i] == NoSymbol;
        if (empty) {
            spare = static_cast<KeyCode>(code);
            break;
        }
    }
    if (map) XFree(map);
    return spare;
}

struct KeyChoice {
    KeyCode code = 0;
    bool shift = false;
};

KeyChoice key_for(Display* display, KeySym sym) {
    KeyCode code = XKeysymToKeycode(display, sym);
    if (code != 0) {
        bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != sym &&
                       XkbKeycodeToKeysym(display, code, 0, 1) == sym;
        return {code, shifted};
    }
    static KeyCode spare = spare_keycode(display);
    if (spare == 0) return {};
    KeySym both[2] = {sym, sym};
    XChangeKeyboardMapping(display, spare, 2, both, 1);
    XSync(display, False);
    return {spare, false};
}

void press_modifiers(Display* display, std::uint64_t flags, bool shift_for_key, bool down) {
    auto press = [&](KeySym sym) {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), down, CurrentTime);
    };
    if (flags & (kEventFlagCommand | kEventFlagControl)) press(XK_Control_L);
    if (flags & kEventFlagOption) press(XK_Alt_L);
    if ((flags & kEventFlagShift) || shift_for_key) press(XK_Shift_L);
}

void post_key(Display* display, const CfEvent& e) {
    KeySym sym = e.unicode.empty() ? keysym_of_code(e.key_code) : keysym_of_unicode(e.unicode);
    if (sym == NoSymbol) return;
    KeyChoice key = key_for(display, sym);
    if (key.code == 0) return;
    bool down = e.type == EventType::key_down;
    if (down) press_modifiers(display, e.flags, key.shift, true);
    XTestFakeKeyEvent(display, key.code, down, CurrentTime);
    if (!down) press_modifiers(display, e.flags, key.shift, false);
}

unsigned x_button(EventType type, MouseButton button) {
    switch (type) {
        case EventType::left_mouse_down:
        case EventType::left_mouse_up:
            return 1;
        case EventType::right_mouse_down:
        case EventType::right_mouse_up:
            return 3;
        default:
            return button == 1 ? 3 : 2;
    }
}

void post_scroll(Display* display, const CfEvent& e) {
    auto clicks = [&](int lines, unsigned positive, unsigned negative) {
        unsigned button = lines > 0 ? positive : negative;
        for (int i = 0; i < (lines > 0 ? lines : -lines); ++i) {
            XTestFakeButtonEvent(display, button, True, CurrentTime);
            XTestFakeButtonEvent(display, button, False, CurrentTime);
        }
    };
    XTestFakeMotionEvent(display, -1, int(e.location.x), int(e.location.y), CurrentTime);
    clicks(e.vertical_lines, 4, 5);
    clicks(e.horizontal_lines, 6, 7);
}

void post_x(const CfEvent& e) {
    XLock lock;
    Display* display = x_display();
    if (!display) return;
    switch (e.type) {
        case EventType::key_down:
        case EventType::key_up:
            post_key(display, e);
            break;
        case EventType::scroll_wheel:
            post_scroll(display, e);
            break;
        case EventType::mouse_moved:
        case EventType::left_mouse_dragged:
            XTestFakeMotionEvent(display, -1, int(e.location.x), int(e.location.y), CurrentTime);
            break;
        default: {
            bool down = e.type == EventType::left_mouse_down ||
                        e.type == EventType::right_mouse_down ||
                        e.type == EventType::other_mouse_down;
            XTestFakeMotionEvent(display, -1, int(e.location.x), int(e.location.y), CurrentTime);
            XTestFakeButtonEvent(display, x_button(e.type, e.button), down, CurrentTime);
        }
    }
    XFlush(display);
}

Cf bounds_dictionary(const Rect& r) {
    return make_cf_dictionary({{"Height", make_cf_double(r.height)},
                               {"Width", make_cf_double(r.width)},
                               {"X", make_cf_double(r.x)},
                               {"Y", make_cf_double(r.y)}});
}

// The application's name as its desktop entry gives it, else its executable's file name (the
// kernel's own process name is cut at 15 bytes). Kept per process.
std::string owner_name(pid_t pid) {
    static std::mutex mutex;
    static std::map<pid_t, std::string> names;
    {
        std::lock_guard lock(mutex);
        if (auto it = names.find(pid); it != names.end()) return it->second;
    }
    std::string name;
    if (std::optional<std::string> entry = process_bundle_path(pid)) {
        Cf bundle = bundle_open(*entry);
        name = cf_string(bundle_info_value(bundle.get(), "CFBundleName").get()).value_or("");
    }
    if (name.empty()) {
        if (std::optional<std::string> exe = process_executable_path(pid))
            name = exe->substr(exe->rfind('/') + 1);
    }
    std::lock_guard lock(mutex);
    names[pid] = name;
    return name;
}

}  // namespace

void post_event_hid(CfRef event) {
    if (const CfEvent* e = as_event(event)) post_x(*e);
}

void post_event_to_pid(pid_t, CfRef) {
    // Nothing is posted: X11 delivers input only to the focused window and the pointer's,
    // and no event reaches one process alone.
}

bool can_post_to_pid() {
    return false;
}

double seconds_since_last_input() {
    XLock lock;
    Display* display = x_display();
    if (!display) return 1e9;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info) return 1e9;
    double seconds = 1e9;
    if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), info))
        seconds = double(info->idle) / 1000.0;
    XFree(info);
    return seconds;
}

Cf copy_on_screen_windows() {
    if (!x_display()) return {};
    std::vector<Cf> items;
    for (const XWindow& w : x_windows()) {
        std::vector<std::pair<std::string, Cf>> entries = {
            {std::string(kWindowNumber), make_cf_integer(w.id)},
            {std::string(kWindowOwnerPid), make_cf_integer(w.pid)},
            {std::string(kWindowLayer), make_cf_integer(w.layer)},
            {std::string(kWindowAlpha), make_cf_double(w.alpha)},
            {std::string(kWindowBounds), bounds_dictionary(w.bounds)},
        };
        if (std::string owner = owner_name(w.pid); !owner.empty())
            entries.emplace_back(std::string(kWindowOwnerName), make_cf_string(owner));
        if (!w.name.empty()) entries.emplace_back(std::string(kWindowName), make_cf_string(w.name));
        items.push_back(make_cf_dictionary(std::move(entries)));
    }
    return make_cf_array(std::move(items));
}

bool screen_capture_allowed() {
    return x_display() != nullptr;
}

bool request_screen_capture() {
    return screen_capture_allowed();
}

}  // namespace computer::ffi
