#include "platform/linux/x11_text.h"

namespace platform::linux_desktop {

namespace {

// Enough for a label in a few scripts; past it, the first face draws.
constexpr std::size_t kMostFonts = 8;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

const FcChar8* bytes_of(std::string_view text) {
    return reinterpret_cast<const FcChar8*>(text.data());
}

// The sans-serif face at `pixel_size`, holding `c` when it is not 0; null when none opens.
XftFont* open_sans_serif(Display* display, double pixel_size, FcChar32 c) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixel_size);
    if (c != 0) {
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, c);
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        FcCharSetDestroy(wanted);
    }
    XftResult result{};
    FcPattern* match = XftFontMatch(display, DefaultScreen(display), pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return nullptr;
    XftFont* font = XftFontOpenPattern(display, match);  // owns `match` once open
    if (!font) FcPatternDestroy(match);
    return font;
}

}  // namespace

XftText::XftText(Display* display, double pixel_size) : display_(display), pixel_size_(pixel_size) {
    if (XftFont* font = open_sans_serif(display, pixel_size, 0)) fonts_.push_back(font);
}

XftText::~XftText() {
    for (XftFont* font : fonts_) XftFontClose(display_, font);
}

int XftText::ascent() const {
    return fonts_.empty() ? 0 : fonts_.front()->ascent;
}

int XftText::descent() const {
    return fonts_.empty() ? 0 : fonts_.front()->descent;
}

XftFont* XftText::open_font_with(FcChar32 c) {
    if (fonts_.size() >= kMostFonts || missing_.contains(c)) return nullptr;
    XftFont* font = open_sans_serif(display_, pixel_size_, c);
    if (font && XftCharExists(display_, font, c)) {
        fonts_.push_back(font);
        return font;
    }
    if (font) XftFontClose(display_, font);
    missing_.insert(c);
    return nullptr;
}

XftFont* XftText::font_for(FcChar32 c) {
    for (XftFont* font : fonts_)
        if (XftCharExists(display_, font, c)) return font;
    if (XftFont* font = open_font_with(c)) return font;
    return fonts_.front();
}

std::vector<XftText::Run> XftText::runs(std::string_view utf8) {
    std::vector<Run> out;
    if (fonts_.empty()) return out;
    std::size_t at = 0;
    while (at < utf8.size()) {
        FcChar32 c = 0;
        int length = FcUtf8ToUcs4(bytes_of(utf8.substr(at)), &c, int(utf8.size() - at));
        // A byte that starts no character is left out.
        if (length <= 0) {
            ++at;
            continue;
        }
        XftFont* font = font_for(c);
        if (!out.empty() && out.back().font == font &&
            out.back().bytes.data() + out.back().bytes.size() == utf8.data() + at) {
            out.back().bytes = std::string_view(out.back().bytes.data(),
                                                out.back().bytes.size() + std::size_t(length));
        } else {
            out.push_back({font, utf8.substr(at, std::size_t(length))});
        }
        at += std::size_t(length);
    }
    return out;
}

int XftText::width(std::string_view utf8) {
    int total = 0;
    for (const Run& run : runs(utf8)) {
        XGlyphInfo extents{};
        XftTextExtentsUtf8(display_, run.font, bytes_of(run.bytes), int(run.bytes.size()),
                           &extents);
        total += extents.xOff;
    }
    return total;
}

std::string XftText::truncated(std::string_view utf8, int width_limit) {
    if (width(utf8) <= width_limit) return std::string(utf8);
    std::size_t cut = utf8.size();
    while (cut > 0) {
        // Back to the start of the character before the cut.
        do --cut;
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80);
        std::string shorter = std::string(utf8.substr(0, cut)).append(kEllipsis);
        if (width(shorter) <= width_limit) return shorter;
    }
    return std::string(kEllipsis);
}

void XftText::draw(Drawable drawable, const XRenderColor& color, int x, int y,
                   std::string_view utf8, const XRectangle& clip) {
    if (fonts_.empty()) return;
    const int screen = DefaultScreen(display_);
    Visual* visual = DefaultVisual(display_, screen);
    Colormap colormap = DefaultColormap(display_, screen);
    XftDraw* canvas = XftDrawCreate(display_, drawable, visual, colormap);
    if (!canvas) return;
    XftColor ink{};
    if (XftColorAllocValue(display_, visual, colormap, &color, &ink)) {
        XftDrawSetClipRectangles(canvas, 0, 0, &clip, 1);
        for (const Run& run : runs(utf8)) {
            XftDrawStringUtf8(canvas, &ink, run.font, x, y, bytes_of(run.bytes),
                              int(run.bytes.size()));
            XGlyphInfo extents{};
            XftTextExtentsUtf8(display_, run.font, bytes_of(run.bytes), int(run.bytes.size()),
                               &extents);
            x += extents.xOff;
        }
        XftColorFree(display_, visual, colormap, &ink);
    }
    XftDrawDestroy(canvas);
}

}  // namespace platform::linux_desktop
