#include "platform/wayland/virtual_input.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <virtual-keyboard-unstable-v1-client-protocol.h>
#include <wlr-virtual-pointer-unstable-v1-client-protocol.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "common/file_descriptor.h"
#include "platform/wayland/idle_watch.h"
#include "platform/wayland/wayland_client.h"

namespace platform::wayland {

namespace {

using computer::ffi::EventType;

// The compositor builds the layout from its own key database.
constexpr std::string_view kKeymap =
    "xkb_keymap {\n"
    "  xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
    "  xkb_types { include \"complete\" };\n"
    "  xkb_compat { include \"complete\" };\n"
    "  xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
    "};\n";
constexpr std::uint32_t kKeymapFormatXkbV1 = 1;
// The modifier masks of that keymap.
constexpr std::uint32_t kShiftMask = 1, kControlMask = 4, kAltMask = 8;

// The evdev key codes of the Mac's virtual key codes the helper sends.
constexpr std::pair<std::uint16_t, std::uint32_t> kKeys[] = {
    {0, KEY_A},          {1, KEY_S},           {2, KEY_D},           {3, KEY_F},
    {4, KEY_H},          {5, KEY_G},           {6, KEY_Z},           {7, KEY_X},
    {8, KEY_C},          {9, KEY_V},           {11, KEY_B},          {12, KEY_Q},
    {13, KEY_W},         {14, KEY_E},          {15, KEY_R},          {16, KEY_Y},
    {17, KEY_T},         {18, KEY_1},          {19, KEY_2},          {20, KEY_3},
    {21, KEY_4},         {22, KEY_6},          {23, KEY_5},          {24, KEY_EQUAL},
    {25, KEY_9},         {26, KEY_7},          {27, KEY_MINUS},      {28, KEY_8},
    {29, KEY_0},         {30, KEY_RIGHTBRACE}, {31, KEY_O},          {32, KEY_U},
    {33, KEY_LEFTBRACE}, {34, KEY_I},          {35, KEY_P},          {36, KEY_ENTER},
    {37, KEY_L},         {38, KEY_J},          {39, KEY_APOSTROPHE}, {40, KEY_K},
    {41, KEY_SEMICOLON}, {42, KEY_BACKSLASH},  {43, KEY_COMMA},      {44, KEY_SLASH},
    {45, KEY_N},         {46, KEY_M},          {47, KEY_DOT},        {48, KEY_TAB},
    {49, KEY_SPACE},     {50, KEY_GRAVE},      {51, KEY_BACKSPACE},  {53, KEY_ESC},
    {122, KEY_F1},       {120, KEY_F2},        {99, KEY_F3},         {118, KEY_F4},
    {96, KEY_F5},        {97, KEY_F6},         {98, KEY_F7},         {100, KEY_F8},
    {101, KEY_F9},       {109, KEY_F10},       {103, KEY_F11},       {111, KEY_F12},
    {115, KEY_HOME},     {119, KEY_END},       {116, KEY_PAGEUP},    {121, KEY_PAGEDOWN},
    {117, KEY_DELETE},   {123, KEY_LEFT},      {124, KEY_RIGHT},     {125, KEY_DOWN},
    {126, KEY_UP},       {10, KEY_102ND},
};

// The US layout's characters: unshifted on the first string's key, shifted on the second's.
constexpr std::string_view kPlain = "abcdefghijklmnopqrstuvwxyz1234567890`-=[]\\;',./ ";
constexpr std::string_view kShifted = "ABCDEFGHIJKLMNOPQRSTUVWXYZ!@#$%^&*()~_+{}|:\"<>? ";
constexpr std::array<std::uint32_t, 48> kCharKeys = {
    KEY_A,         KEY_B,          KEY_C,     KEY_D,         KEY_E,          KEY_F,
    KEY_G,         KEY_H,          KEY_I,     KEY_J,         KEY_K,          KEY_L,
    KEY_M,         KEY_N,          KEY_O,     KEY_P,         KEY_Q,          KEY_R,
    KEY_S,         KEY_T,          KEY_U,     KEY_V,         KEY_W,          KEY_X,
    KEY_Y,         KEY_Z,          KEY_1,     KEY_2,         KEY_3,          KEY_4,
    KEY_5,         KEY_6,          KEY_7,     KEY_8,         KEY_9,          KEY_0,
    KEY_GRAVE,     KEY_MINUS,      KEY_EQUAL, KEY_LEFTBRACE, KEY_RIGHTBRACE, KEY_BACKSLASH,
    KEY_SEMICOLON, KEY_APOSTROPHE, KEY_COMMA, KEY_DOT,       KEY_SLASH,      KEY_SPACE,
};

struct KeyChoice {
    std::uint32_t code = 0;
    bool shift = false;
};

std::optional<KeyChoice> key_of_character(char16_t c) {
    if (c == u'\n' || c == u'\r') return KeyChoice{KEY_ENTER, false};
    if (c == u'\t') return KeyChoice{KEY_TAB, false};
    if (c > 0x7F) return std::nullopt;
    const char ch = static_cast<char>(c);
    if (std::size_t at = kPlain.find(ch); at != std::string_view::npos)
        return KeyChoice{kCharKeys[at], false};
    if (std::size_t at = kShifted.find(ch); at != std::string_view::npos)
        return KeyChoice{kCharKeys[at], true};
    return std::nullopt;
}

std::optional<std::uint32_t> key_of_code(std::uint16_t code) {
    for (const auto& [mac, evdev] : kKeys)
        if (mac == code) return evdev;
    return std::nullopt;
}

std::uint32_t now_ms() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint32_t button_of(const portable::CfEvent& e) {
    switch (e.type) {
        case EventType::left_mouse_down:
        case EventType::left_mouse_up:
            return BTN_LEFT;
        case EventType::right_mouse_down:
        case EventType::right_mouse_up:
            return BTN_RIGHT;
        default:
            return e.button == 1 ? BTN_RIGHT : BTN_MIDDLE;
    }
}

// The helper's virtual devices, made on first use.
struct Devices {
    std::unique_ptr<WaylandClient> client;
    zwlr_virtual_pointer_v1* pointer = nullptr;
    zwp_virtual_keyboard_v1* keyboard = nullptr;
    int width = 0, height = 0;  // the compositor's space
};

bool give_keymap(zwp_virtual_keyboard_v1* keyboard) {
    common::FileDescriptor fd(memfd_create("nivra-keymap", MFD_CLOEXEC));
    if (!fd.valid()) return false;
    const std::string text(kKeymap);
    if (!common::write_all(fd.get(), std::string_view(text.c_str(), text.size() + 1))) return false;
    zwp_virtual_keyboard_v1_keymap(keyboard, kKeymapFormatXkbV1, fd.get(),
                                   static_cast<std::uint32_t>(text.size() + 1));
    return true;
}

Devices* devices() {
    static std::unique_ptr<Devices> made = [] {
        auto d = std::make_unique<Devices>();
        auto client = WaylandClient::connect();
        if (!client) return std::unique_ptr<Devices>();
        d->client = std::move(*client);
        WaylandClient& c = *d->client;
        if (c.pointer_manager())
            d->pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(c.pointer_manager(),
                                                                                c.seat());
        if (c.keyboard_manager() && c.seat()) {
            d->keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(
                c.keyboard_manager(), c.seat());
            if (!give_keymap(d->keyboard)) d->keyboard = nullptr;
        }
        for (const WaylandOutput& o : c.outputs()) {
            d->width = std::max(d->width, o.x + o.width);
            d->height = std::max(d->height, o.y + o.height);
        }
        (void)c.roundtrip();
        return d;
    }();
    return made.get();
}

void move_pointer(Devices& d, computer::ffi::Point at) {
    if (!d.pointer || d.width <= 0 || d.height <= 0) return;
    auto clamp = [](double v, int extent) {
        return static_cast<std::uint32_t>(std::clamp(v, 0.0, double(extent - 1)));
    };
    zwlr_virtual_pointer_v1_motion_absolute(d.pointer, now_ms(), clamp(at.x, d.width),
                                            clamp(at.y, d.height), std::uint32_t(d.width),
                                            std::uint32_t(d.height));
    zwlr_virtual_pointer_v1_frame(d.pointer);
}

void scroll(Devices& d, const portable::CfEvent& e) {
    move_pointer(d, e.location);
    if (!d.pointer) return;
    // A Mac's positive lines scroll up (and left); Wayland's positive axis values go down.
    auto wheel = [&](std::uint32_t axis, std::int32_t lines) {
        if (lines == 0) return;
        zwlr_virtual_pointer_v1_axis_source(d.pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
        zwlr_virtual_pointer_v1_axis_discrete(d.pointer, now_ms(), axis,
                                              wl_fixed_from_int(-15 * lines), -lines);
        zwlr_virtual_pointer_v1_frame(d.pointer);
    };
    wheel(WL_POINTER_AXIS_VERTICAL_SCROLL, e.vertical_lines);
    wheel(WL_POINTER_AXIS_HORIZONTAL_SCROLL, e.horizontal_lines);
}

void press_key(Devices& d, const portable::CfEvent& e) {
    if (!d.keyboard) return;
    std::optional<KeyChoice> key;
    if (!e.unicode.empty()) {
        key = key_of_character(e.unicode[0]);
    } else if (auto code = key_of_code(e.key_code)) {
        key = KeyChoice{*code, false};
    }
    if (!key) return;
    std::uint32_t mods = 0;
    if (e.flags & (computer::ffi::kEventFlagCommand | computer::ffi::kEventFlagControl))
        mods |= kControlMask;
    if (e.flags & computer::ffi::kEventFlagOption) mods |= kAltMask;
    if ((e.flags & computer::ffi::kEventFlagShift) || key->shift) mods |= kShiftMask;
    const bool down = e.type == EventType::key_down;
    if (down) zwp_virtual_keyboard_v1_modifiers(d.keyboard, mods, 0, 0, 0);
    zwp_virtual_keyboard_v1_key(
        d.keyboard, now_ms(), key->code,
        down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    if (!down) zwp_virtual_keyboard_v1_modifiers(d.keyboard, 0, 0, 0, 0);
}

void post(Devices& d, const portable::CfEvent& e) {
    switch (e.type) {
        case EventType::key_down:
        case EventType::key_up:
            press_key(d, e);
            break;
        case EventType::scroll_wheel:
            scroll(d, e);
            break;
        case EventType::mouse_moved:
        case EventType::left_mouse_dragged:
            move_pointer(d, e.location);
            break;
        default: {
            const bool down = e.type == EventType::left_mouse_down ||
                              e.type == EventType::right_mouse_down ||
                              e.type == EventType::other_mouse_down;
            move_pointer(d, e.location);
            if (!d.pointer) return;
            zwlr_virtual_pointer_v1_button(
                d.pointer, now_ms(), button_of(e),
                down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(d.pointer);
        }
    }
}

}  // namespace

void post_virtual_input(const portable::CfEvent& event) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    Devices* d = devices();
    if (!d) return;
    note_own_input();
    post(*d, event);
    // The compositor has handled the event before the next call reads the desktop.
    (void)d->client->roundtrip();
}

}  // namespace platform::wayland
