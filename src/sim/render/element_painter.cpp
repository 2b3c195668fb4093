#include "sim/render/element_painter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/number_text.h"
#include "common/utf8.h"
#include "sim/render/font.h"
#include "sim/render/palette.h"
#include "sim/secure_text.h"

namespace sim::render {
namespace {

// Deeper trees than this are not drawn further; it bounds the recursion, whatever a scene
// holds.
constexpr int kMaxDepth = 256;

struct Context {
    Canvas& canvas;
    const Model& model;
    ElementId focused;
};

// How the text of a subtree is drawn: inherited from selected rows, links and headings.
struct Ink {
    imaging::Rgb color = palette::kText;
    double dot = 1.0;
    bool underline = false;
};

RectF to_rect(const Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

std::optional<double> number(const Element& e, std::string_view name) {
    const Json* value = e.attribute(name);
    if (value == nullptr) return std::nullopt;
    if (value->is_number()) return value->get<double>();
    if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
    return std::nullopt;
}

bool flag(const Element& e, std::string_view name) {
    const Json* value = e.attribute(name);
    return value != nullptr && ((value->is_boolean() && value->get<bool>()) ||
                                (value->is_number() && value->get<double>() != 0.0));
}

bool enabled(const Element& e) {
    const Json* value = e.attribute("AXEnabled");
    return value == nullptr || !value->is_boolean() || value->get<bool>();
}

// What a control shows as its text: title, else a text value, else its description.
std::string label_of(const Element& e) {
    for (std::string_view name : {"AXTitle", "AXValue", "AXDescription"}) {
        std::string text = e.text(name);
        if (!text.empty()) return text;
    }
    return {};
}

TextStyle style_of(const Ink& ink, bool is_enabled) {
    return TextStyle{is_enabled ? ink.color : palette::kDisabledText, ink.dot};
}

// Cap height in points: the seven dot rows above the baseline.
double cap_height(const Canvas& canvas, const TextStyle& style) {
    return canvas.text_height(style) * kGlyphBaselineRows / kGlyphRows;
}

// One line of text fitted into `width`, vertically centred in `frame`; `centre` centres it
// horizontally in [x, x + width).
void draw_line_in(Canvas& canvas, const RectF& frame, double x, double width, std::string_view text,
                  const TextStyle& style, bool centre = false, bool underline = false) {
    if (text.empty() || width <= 0) return;
    const std::string fitted = canvas.fit_text(text, width, style);
    const double top = frame.y + (frame.height - cap_height(canvas, style)) / 2.0;
    const double text_width = canvas.text_width(fitted, style);
    const double left = centre ? x + (width - text_width) / 2.0 : x;
    canvas.draw_text(left, top, fitted, style);
    if (underline) {
        canvas.fill_rect({left, top + cap_height(canvas, style) + 1.0, text_width, 1.0},
                         style.color);
    }
}

// Lines of `text` broken at spaces (or anywhere in over-long words) to fit `width`.
std::vector<std::string> wrap(const Canvas& canvas, std::string_view text, double width,
                              const TextStyle& style) {
    const double advance = canvas.text_width("M", style);
    const auto columns = static_cast<std::size_t>(std::max(1.0, std::floor(width / advance)));
    std::vector<std::string> lines;
    std::size_t start = 0;
    const std::string valid =
        common::is_valid_utf8(text) ? std::string(text) : common::decode_lossy(text);
    while (start <= valid.size()) {
        const std::size_t end = std::min(valid.find('\n', start), valid.size());
        std::string paragraph = valid.substr(start, end - start);
        while (glyphs_for(paragraph).size() > columns) {
            // Cut at the last space that keeps the line within the columns.
            std::size_t cut = 0, offset = 0, count = 0, last_space = std::string::npos;
            while (offset < paragraph.size() && count < columns) {
                if (paragraph[offset] == ' ') last_space = offset;
                common::next_scalar(paragraph, offset);
                ++count;
                cut = offset;
            }
            if (last_space != std::string::npos && last_space > 0) cut = last_space;
            lines.push_back(paragraph.substr(0, cut));
            paragraph.erase(0, cut < paragraph.size() && paragraph[cut] == ' ' ? cut + 1 : cut);
        }
        lines.push_back(std::move(paragraph));
        start = end + 1;
    }
    return lines;
}

void draw_wrapped(Canvas& canvas, const RectF& box, std::string_view text, const TextStyle& style) {
    const double line_height = canvas.text_height(style) + 3.0;
    double top = box.y;
    for (const std::string& line : wrap(canvas, text, box.width, style)) {
        if (top > box.y + box.height) break;
        canvas.draw_text(box.x, top, line, style);
        top += line_height;
    }
}

void focus_ring(Canvas& canvas, const RectF& frame) {
    canvas.stroke_rect({frame.x - 2, frame.y - 2, frame.width + 4, frame.height + 4},
                       palette::kFocusRing, 2.5);
}

void bezel(Canvas& canvas, const RectF& frame, imaging::Rgb fill, double radius = 5.0) {
    canvas.fill_rounded_rect(frame, radius, palette::kControlBorder);
    canvas.fill_rounded_rect({frame.x + 0.5, frame.y + 0.5, frame.width - 1, frame.height - 1},
                             radius - 0.5, fill);
}

void chevron(Canvas& canvas, const RectF& frame, imaging::Rgb color) {
    const double cx = frame.x + frame.width - 10, cy = frame.y + frame.height / 2;
    canvas.draw_line(cx - 3, cy - 1.5, cx, cy + 1.5, color, 1.2);
    canvas.draw_line(cx, cy + 1.5, cx + 3, cy - 1.5, color, 1.2);
}

// The close, minimise and zoom buttons of a window's title bar, in their colours.
bool paint_window_button(Canvas& canvas, const Element& e, const RectF& f) {
    const std::string subrole = e.text("AXSubrole");
    imaging::Rgb colour;
    if (subrole == "AXCloseButton") {
        colour = palette::kClose;
    } else if (subrole == "AXMinimizeButton") {
        colour = palette::kMinimise;
    } else if (subrole == "AXZoomButton" || subrole == "AXFullScreenButton") {
        colour = palette::kZoom;
    } else {
        return false;
    }
    const double size = std::min({12.0, f.width, f.height});
    canvas.fill_ellipse({f.x + (f.width - size) / 2, f.y + (f.height - size) / 2, size, size},
                        enabled(e) ? colour : palette::kSeparator);
    return true;
}

// What an icon button without a title shows when its description does not fit: the usual
// symbol for common commands, else the description's first letter.
std::string icon_text(const std::string& description) {
    std::string word;
    for (char c : description)
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word == "back" || word == "previous") return "<";
    if (word == "forward" || word == "next") return ">";
    if (word == "close") return "x";
    if (word == "add" || word == "new") return "+";
    if (word == "remove" || word == "delete") return "-";
    if (word == "more") return "...";
    return description.substr(0, 1);
}

void paint_button(Canvas& canvas, const Element& e, const RectF& f, const Ink& ink) {
    if (paint_window_button(canvas, e, f)) return;
    const bool is_default = e.text("AXSubrole") == "AXDefaultButton" || flag(e, "AXDefault");
    bezel(canvas, f, is_default ? palette::kAccent : palette::kControl);
    TextStyle style = style_of(ink, enabled(e));
    if (is_default && enabled(e)) style.color = palette::kSelectedText;
    std::string label = label_of(e);
    if (e.text("AXTitle").empty() && canvas.text_width(label, style) > f.width - 8)
        label = icon_text(label);
    draw_line_in(canvas, f, f.x + 4, f.width - 8, label, style, true);
}

// Check boxes and radio buttons: the mark at the left, the title beside it.
void paint_toggle(Canvas& canvas, const Element& e, const RectF& f, const Ink& ink, bool radio) {
    const double size = std::min(14.0, f.height);
    const RectF box{f.x + 1, f.y + (f.height - size) / 2, size, size};
    const double state = number(e, "AXValue").value_or(0.0);
    const bool on = state >= 0.5 && state < 1.5;
    const imaging::Rgb fill = on ? palette::kAccent : palette::kControl;
    if (radio) {
        canvas.fill_ellipse(box, on ? palette::kAccent : palette::kControlBorder);
        canvas.fill_ellipse({box.x + 1, box.y + 1, box.width - 2, box.height - 2}, fill);
        if (on)
            canvas.fill_ellipse(
                {box.x + size * 0.32, box.y + size * 0.32, size * 0.36, size * 0.36},
                palette::kWhite);
    } else {
        bezel(canvas, box, state >= 0.5 ? palette::kAccent : palette::kControl, 3.0);
        if (on) {
            canvas.draw_line(box.x + 3, box.y + size * 0.5, box.x + size * 0.42, box.y + size - 3.5,
                             palette::kWhite, 1.6);
            canvas.draw_line(box.x + size * 0.42, box.y + size - 3.5, box.x + size - 3, box.y + 3,
                             palette::kWhite, 1.6);
        } else if (state >= 1.5) {  // mixed
            canvas.fill_rect({box.x + 3, box.y + size / 2 - 1, size - 6, 2}, palette::kWhite);
        }
    }
    draw_line_in(canvas, f, box.x + size + 5, f.width - size - 6, e.text("AXTitle"),
                 style_of(ink, enabled(e)));
}

void paint_text_field(Canvas& canvas, const Element& e, const RectF& f, const Ink& ink) {
    const std::string role = e.role();
    const bool search = role == "AXSearchField" || e.text("AXSubrole") == "AXSearchField";
    const bool secure = is_secure_field(e);
    if (search) {
        bezel(canvas, f, palette::kField, std::min(f.height / 2, 8.0));
    } else {
        canvas.fill_rect(f, palette::kControlBorder);
        canvas.fill_rect({f.x + 1, f.y + 1, f.width - 2, f.height - 2}, palette::kField);
    }
    double x = f.x + 5;
    if (search) {  // a magnifying glass
        const double r = std::min(5.0, f.height / 4);
        const double cy = f.y + f.height / 2;
        canvas.fill_ellipse({x, cy - r - 1, 2 * r, 2 * r}, palette::kPlaceholder);
        canvas.fill_ellipse({x + 1.2, cy - r + 0.2, 2 * r - 2.4, 2 * r - 2.4}, palette::kField);
        canvas.draw_line(x + 2 * r - 1.5, cy + r - 2.5, x + 2 * r + 2, cy + r + 1,
                         palette::kPlaceholder, 1.3);
        x += 2 * r + 6;
    }
    // Text, or a number as the tree text prints it; the tree text shows no other value.
    std::string value = e.text("AXValue");
    if (const Json* raw = e.attribute("AXValue"); raw != nullptr && raw->is_number())
        value = common::number_text(raw->get<double>());
    const double width = f.x + f.width - x - 4;
    if (value.empty()) {
        draw_line_in(canvas, f, x, width, e.text("AXPlaceholderValue"),
                     {palette::kPlaceholder, ink.dot});
    } else if (secure) {
        draw_line_in(canvas, f, x, width, secure_bullets(value),
                     style_of({palette::kText, ink.dot, false}, enabled(e)));
    } else {
        draw_line_in(canvas, f, x, width, value,
                     style_of({palette::kText, ink.dot, false}, enabled(e)));
    }
    if (role == "AXComboBox") chevron(canvas, f, palette::kText);
}

void paint_text_area(Canvas& canvas, const Element& e, const RectF& f, const Ink& ink) {
    canvas.fill_rect(f, palette::kControlBorder);
    canvas.fill_rect({f.x + 1, f.y + 1, f.width - 2, f.height - 2}, palette::kField);
    const RectF inner{f.x + 5, f.y + 5, f.width - 10, f.height - 10};
    const std::string value = e.text("AXValue");
    if (value.empty()) {
        draw_wrapped(canvas, inner, e.text("AXPlaceholderValue"), {palette::kPlaceholder, ink.dot});
    } else {
        draw_wrapped(canvas, inner, value, style_of({palette::kText, ink.dot, false}, enabled(e)));
    }
}

void paint_popup(Canvas& canvas, const Element& e, const RectF& f, const Ink& ink) {
    bezel(canvas, f, palette::kControl);
    std::string shown = e.text("AXValue");
    if (shown.empty()) shown = label_of(e);
    draw_line_in(canvas, f, f.x + 8, f.width - 26, shown, style_of(ink, enabled(e)));
    chevron(canvas, f, palette::kText);
}

// Sliders and progress bars: a track with the value's share filled.
void paint_level(Canvas& canvas, const Element& e, const RectF& f, bool knob) {
    const double value = number(e, "AXValue").value_or(0.0);
    const double low = number(e, "AXMinValue").value_or(0.0);
    const double high = number(e, "AXMaxValue").value_or(value > 1.0 ? 100.0 : 1.0);
    const double share = high > low ? std::clamp((value - low) / (high - low), 0.0, 1.0) : 0.0;
    const bool vertical = f.height > f.width;
    const double track = 4.0;
    if (vertical) {
        const double x = f.x + (f.width - track) / 2;
        canvas.fill_rounded_rect({x, f.y + 2, track, f.height - 4}, 2, palette::kSeparator);
        const double y = f.y + 2 + (f.height - 4) * (1.0 - share);
        canvas.fill_rounded_rect({x, y, track, f.y + f.height - 2 - y}, 2, palette::kAccent);
        if (knob)
            canvas.fill_ellipse({f.x + f.width / 2 - 7, y - 7, 14, 14}, palette::kControlBorder);
        if (knob) canvas.fill_ellipse({f.x + f.width / 2 - 6, y - 6, 12, 12}, palette::kWhite);
        return;
    }
    const double y = f.y + (f.height - track) / 2;
    canvas.fill_rounded_rect({f.x + 2, y, f.width - 4, track}, 2, palette::kSeparator);
    const double x = f.x + 2 + (f.width - 4) * share;
    canvas.fill_rounded_rect({f.x + 2, y, x - f.x - 2, track}, 2, palette::kAccent);
    if (knob) {
        const double cy = f.y + f.height / 2;
        canvas.fill_ellipse({x - 7, cy - 7, 14, 14}, palette::kControlBorder);
        canvas.fill_ellipse({x - 6, cy - 6, 12, 12}, palette::kWhite);
    }
}

void paint_stepper(Canvas& canvas, const RectF& f) {
    bezel(canvas, f, palette::kControl, 4.0);
    const double cx = f.x + f.width / 2;
    canvas.draw_line(cx - 3, f.y + f.height * 0.35, cx, f.y + f.height * 0.2, palette::kText, 1.2);
    canvas.draw_line(cx, f.y + f.height * 0.2, cx + 3, f.y + f.height * 0.35, palette::kText, 1.2);
    canvas.draw_line(cx - 3, f.y + f.height * 0.65, cx, f.y + f.height * 0.8, palette::kText, 1.2);
    canvas.draw_line(cx, f.y + f.height * 0.8, cx + 3, f.y + f.height * 0.65, palette::kText, 1.2);
}

void paint_image(Canvas& canvas, const Element& e, const RectF& f, const Ink& ink) {
    canvas.fill_rect(f, imaging::Rgb{214, 222, 232});
    canvas.draw_line(f.x, f.y, f.x + f.width, f.y + f.height, imaging::Rgb{190, 200, 214}, 1.0);
    canvas.draw_line(f.x, f.y + f.height, f.x + f.width, f.y, imaging::Rgb{190, 200, 214}, 1.0);
    draw_line_in(canvas, f, f.x + 4, f.width - 8, label_of(e), {ink.color, ink.dot}, true);
}

// A colour of its own for each Dock item, from its title.
imaging::Rgb icon_colour(std::string_view title) {
    static constexpr imaging::Rgb kColours[] = {{232, 76, 61},  {46, 134, 222}, {39, 174, 96},
                                                {243, 156, 18}, {142, 68, 173}, {22, 160, 133},
                                                {211, 84, 0},   {52, 73, 94}};
    std::size_t hash = 0;
    for (char c : title) hash = hash * 31 + static_cast<unsigned char>(c);
    return kColours[hash % std::size(kColours)];
}

void paint_dock_item(Canvas& canvas, const Element& e, const RectF& f) {
    const std::string title = label_of(e);
    // Room for the name under the icon when the item is tall enough.
    const TextStyle small{palette::kText, 1.0};
    const double label = f.height >= 40 ? canvas.text_height(small) + 2 : 0.0;
    const double size = std::min(f.width, f.height - label) - 6;
    const RectF icon{f.x + (f.width - size) / 2, f.y + 3, size, size};
    canvas.fill_rounded_rect(icon, size * 0.22, icon_colour(title));
    const std::string initial = title.empty() ? "?" : std::string(title.substr(0, 1));
    const TextStyle big{palette::kWhite, std::max(1.0, std::floor(size / 16))};
    draw_line_in(canvas, icon, icon.x, icon.width, initial, big, true);
    if (label > 0) {
        draw_line_in(canvas, {f.x, icon.y + size + 1, f.width, label}, f.x - 4, f.width + 8, title,
                     small, true);
    }
}

void paint_menu_item(Canvas& canvas, const Element& e, const RectF& f, const Ink& ink) {
    if (flag(e, "AXSelected")) canvas.fill_rect(f, palette::kAccent);
    const TextStyle style =
        style_of(flag(e, "AXSelected") ? Ink{palette::kSelectedText} : ink, enabled(e));
    const std::string title = e.text("AXTitle");
    if (title.empty()) {  // a separator
        canvas.fill_rect({f.x + 6, f.y + f.height / 2, f.width - 12, 1}, palette::kSeparator);
        return;
    }
    draw_line_in(canvas, f, f.x + 6, 12, e.text("AXMenuItemMarkChar"), style);
    std::string shortcut = e.text("AXMenuItemCmdChar");
    if (!shortcut.empty()) {
        const auto modifiers =
            static_cast<long long>(number(e, "AXMenuItemCmdModifiers").value_or(0));
        // The platform's modifier bits: 1 shift, 2 option, 4 control, 8 no command.
        std::string prefix;
        if (modifiers & 4) prefix += "Ctrl-";
        if (modifiers & 2) prefix += "Opt-";
        if (modifiers & 1) prefix += "Shift-";
        if (!(modifiers & 8)) prefix += "Cmd-";
        shortcut = prefix + shortcut;
    }
    const double shortcut_width = shortcut.empty() ? 0 : canvas.text_width(shortcut, style) + 10;
    draw_line_in(canvas, f, f.x + 20, f.width - 26 - shortcut_width, title, style);
    if (!shortcut.empty())
        draw_line_in(canvas, f, f.x + f.width - shortcut_width, shortcut_width - 6, shortcut,
                     style);
}

bool clips_children(const std::string& role) {
    return role == "AXScrollArea" || role == "AXWebArea" || role == "AXList" || role == "AXTable" ||
           role == "AXOutline" || role == "AXBrowser" || role == "AXSheet" || role == "AXDialog" ||
           role == "AXMenu";
}

bool is_selected(const Element& e) {
    return flag(e, "AXSelected");
}

// Draws the element itself; returns the ink its children use.
Ink paint_self(Context& context, const Element& e, const RectF& f, const Ink& ink) {
    Canvas& canvas = context.canvas;
    const std::string role = e.role();
    Ink inner = ink;
    if (role == "AXButton" || role == "AXMenuButton") {
        paint_button(canvas, e, f, ink);
    } else if (role == "AXCheckBox") {
        paint_toggle(canvas, e, f, ink, false);
    } else if (role == "AXRadioButton") {
        paint_toggle(canvas, e, f, ink, true);
    } else if (role == "AXTextField" || role == "AXSearchField" || role == "AXComboBox") {
        paint_text_field(canvas, e, f, ink);
    } else if (role == "AXTextArea") {
        paint_text_area(canvas, e, f, ink);
    } else if (role == "AXPopUpButton") {
        paint_popup(canvas, e, f, ink);
    } else if (role == "AXSlider") {
        paint_level(canvas, e, f, true);
    } else if (role == "AXProgressIndicator" || role == "AXLevelIndicator") {
        paint_level(canvas, e, f, false);
    } else if (role == "AXIncrementor" || role == "AXStepper") {
        paint_stepper(canvas, f);
    } else if (role == "AXImage") {
        paint_image(canvas, e, f, ink);
    } else if (role == "AXDockItem") {
        paint_dock_item(canvas, e, f);
    } else if (role == "AXMenuItem") {
        paint_menu_item(canvas, e, f, ink);
    } else if (role == "AXMenu") {
        canvas.fill_rect(f, palette::kControlBorder);
        canvas.fill_rect({f.x + 1, f.y + 1, f.width - 2, f.height - 2}, palette::kMenuBar);
    } else if (role == "AXMenuBarItem") {
        if (is_selected(e)) canvas.fill_rounded_rect(f, 4, palette::kSeparator);
        draw_line_in(canvas, f, f.x + 7, f.width - 8, e.text("AXTitle"), style_of(ink, enabled(e)));
    } else if (role == "AXTab") {
        const bool on = is_selected(e) || number(e, "AXValue").value_or(0) == 1.0;
        bezel(canvas, f, on ? palette::kAccent : palette::kControl);
        draw_line_in(canvas, f, f.x + 4, f.width - 8, label_of(e),
                     style_of(on ? Ink{palette::kSelectedText, ink.dot} : ink, enabled(e)), true);
    } else if (role == "AXList" || role == "AXTable" || role == "AXOutline" ||
               role == "AXWebArea" || role == "AXBrowser") {
        canvas.fill_rect(f, palette::kField);
        if (role != "AXWebArea") canvas.stroke_rect(f, palette::kControlBorder, 1.0);
    } else if (role == "AXScrollArea") {
        canvas.stroke_rect(f, palette::kSeparator, 1.0);
    } else if (role == "AXRow" || role == "AXCell") {
        if (is_selected(e)) {
            canvas.fill_rect(f, palette::kAccent);
            inner.color = palette::kSelectedText;
        } else if (role == "AXRow") {
            canvas.fill_rect({f.x, f.y + f.height - 0.5, f.width, 0.5}, palette::kSeparator);
        }
        if (e.children.empty())
            draw_line_in(canvas, f, f.x + 6, f.width - 10, label_of(e),
                         style_of(inner, enabled(e)));
    } else if (role == "AXToolbar") {
        canvas.fill_rect(f, palette::kTitleBar);
    } else if (role == "AXSplitter") {
        canvas.fill_rect(f, palette::kSeparator);
    } else if (role == "AXSheet" || role == "AXDialog") {
        canvas.fill_rect(f, palette::kWindowBorder);
        canvas.fill_rect({f.x + 1, f.y + 1, f.width - 2, f.height - 2}, palette::kWindow);
    } else if (role == "AXLink") {
        inner.color = palette::kAccent;
        inner.underline = true;
        if (e.children.empty())
            draw_line_in(canvas, f, f.x, f.width, label_of(e), style_of(inner, true), false, true);
    } else if (role == "AXHeading") {
        inner.dot = 1.5;
        if (e.children.empty())
            draw_line_in(canvas, f, f.x, f.width, label_of(e), style_of(inner, true));
    } else if (role == "AXStaticText") {
        std::string text = e.text("AXValue");
        if (text.empty()) text = label_of(e);
        const TextStyle style = style_of(ink, enabled(e));
        if (f.height >= 2 * canvas.text_height(style) + 3) {
            draw_wrapped(canvas, {f.x, f.y + 2, f.width, f.height - 2}, text, style);
        } else {
            draw_line_in(canvas, f, f.x, f.width, text, style, false, ink.underline);
        }
    } else if (role == "AXWindow" || role == "AXGroup" || role == "AXMenuBar" ||
               role == "AXTabGroup" || role == "AXSplitGroup" || role == "AXRadioGroup" ||
               role == "AXLayoutArea" || role == "AXApplication") {
        // Containers without a look of their own.
    } else {
        draw_line_in(canvas, f, f.x + 2, f.width - 4, label_of(e), style_of(ink, enabled(e)));
    }
    return inner;
}

// A scroll area's document view (a web area, list or table right inside it) reaches at least
// over the whole area: its frame moves with the content, but what scrolls into view beyond
// that frame is still its content and is drawn on its background.
RectF painted_frame(const Model& model, const Element& e) {
    const RectF f = to_rect(*e.frame);
    const Element* parent = model.element(e.parent);
    if (!parent || !parent->frame || parent->role() != "AXScrollArea" || !clips_children(e.role()))
        return f;
    const RectF area = to_rect(*parent->frame);
    const double left = std::min(f.x, area.x), top = std::min(f.y, area.y);
    const double right = std::max(f.x + f.width, area.x + area.width);
    const double bottom = std::max(f.y + f.height, area.y + area.height);
    return {left, top, right - left, bottom - top};
}

void paint(Context& context, ElementId id, const Ink& ink, int depth) {
    if (depth > kMaxDepth) return;
    const Element* e = context.model.element(id);
    if (e == nullptr) return;
    Ink inner = ink;
    const RectF saved = context.canvas.clip();
    bool clipped = false;
    if (e->frame && e->frame->width > 0 && e->frame->height > 0) {
        const RectF f = painted_frame(context.model, *e);
        const bool visible = intersect(f, saved).has_value();
        if (visible) inner = paint_self(context, *e, f, ink);
        if (id == context.focused && visible) focus_ring(context.canvas, f);
        if (clips_children(e->role())) {
            const auto inside = intersect(f, saved);
            if (!inside) return;  // scrolled or placed out of view: the whole subtree is
            context.canvas.set_clip(*inside);
            clipped = true;
        }
    }
    for (ElementId child : e->children) {
        if (child == id) continue;
        paint(context, child, inner, depth + 1);
    }
    if (clipped) context.canvas.set_clip(saved);
}

}  // namespace

void paint_element_children(Canvas& canvas, const Model& model, ElementId id, ElementId focused) {
    const Element* e = model.element(id);
    if (e == nullptr) return;
    Context context{canvas, model, focused};
    for (ElementId child : e->children) {
        if (child != id) paint(context, child, Ink{}, 1);
    }
}

void paint_element_tree(Canvas& canvas, const Model& model, ElementId id, ElementId focused) {
    Context context{canvas, model, focused};
    paint(context, id, Ink{}, 0);
}

}  // namespace sim::render
