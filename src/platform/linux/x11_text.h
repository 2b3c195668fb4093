// Text on this process's X windows: UTF-8 drawn with Xft, in the fonts fontconfig picks. The
// desktop's sans-serif face at the given pixel size draws what it has; each character it
// lacks is drawn in the face fontconfig finds for that character, so Chinese labels come out
// in a CJK font. A character no installed font has is drawn as the first face's missing-glyph
// box. Private to platform/linux; use under `XLock`.
#pragma once

#include <X11/Xft/Xft.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform::linux_desktop {

class XftText {
  public:
    XftText(Display* display, double pixel_size);
    ~XftText();
    XftText(const XftText&) = delete;
    XftText& operator=(const XftText&) = delete;

    // Whether a font opened at all.
    bool usable() const { return !fonts_.empty(); }
    int ascent() const;
    int descent() const;
    // The advance of `utf8` in pixels.
    int width(std::string_view utf8);
    // `utf8` as it fits in `width` pixels: whole, else cut after a character and ended with
    // an ellipsis.
    std::string truncated(std::string_view utf8, int width);
    // Draws `utf8` on `drawable` (of the screen's default visual) from `x` on the baseline `y`,
    // clipped to `clip`.
    void draw(Drawable drawable, const XRenderColor& color, int x, int y, std::string_view utf8,
              const XRectangle& clip);

  private:
    // A stretch of the text drawn in one font.
    struct Run {
        XftFont* font;
        std::string_view bytes;
    };
    std::vector<Run> runs(std::string_view utf8);
    XftFont* font_for(FcChar32 c);
    XftFont* open_font_with(FcChar32 c);

    Display* display_;
    double pixel_size_;
    std::vector<XftFont*> fonts_;  // the sans-serif face first
    std::set<FcChar32> missing_;   // characters no font was found for
};

}  // namespace platform::linux_desktop
