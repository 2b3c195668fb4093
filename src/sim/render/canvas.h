// Drawing in screen points onto a picture at a backing scale.
//
// A canvas covers a rectangle of the screen (`origin` and size in points) with a picture of
// round(size × scale) pixels. Every drawing call takes points in screen coordinates (origin
// at the top left of the primary screen, y downwards) and is clipped to the canvas and to
// the current clip rectangle, so callers can draw whole windows without bounds checks.
// Text uses the built-in bitmap font; one font dot is `dot` points (rounded to whole pixels,
// at least one), so text stays crisp at every scale. Not thread-safe; one canvas per thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "imaging/image.h"

namespace sim::render {

struct RectF {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

std::optional<RectF> intersect(const RectF& a, const RectF& b);

struct TextStyle {
    imaging::Rgb color{0, 0, 0};
    double dot = 1.0;  // points per font dot; 1.0 gives 6-point advances, 9-point lines
};

class Canvas {
  public:
    Canvas(RectF area, double scale, imaging::Rgb background);

    const RectF& area() const { return area_; }
    double scale() const { return scale_; }
    const imaging::Image& image() const { return image_; }
    imaging::Image take_image() { return std::move(image_); }

    // Limits later drawing to `clip` (within the canvas); `reset_clip` lifts it.
    void set_clip(const RectF& clip);
    void reset_clip();
    const RectF& clip() const { return clip_; }

    // `alpha` 0 ... 1 blends over what is there.
    void fill_rect(const RectF& rect, imaging::Rgb color, double alpha = 1.0);
    // An outline `line` points wide, inside the rectangle.
    void stroke_rect(const RectF& rect, imaging::Rgb color, double line = 1.0, double alpha = 1.0);
    // A rectangle with its corners rounded by `radius` points.
    void fill_rounded_rect(const RectF& rect, double radius, imaging::Rgb color,
                           double alpha = 1.0);
    void fill_ellipse(const RectF& rect, imaging::Rgb color, double alpha = 1.0);
    // A straight line of `width` points between two points.
    void draw_line(double x0, double y0, double x1, double y1, imaging::Rgb color,
                   double width = 1.0);

    // Places `image` (pixels at this canvas's scale) with its top left at screen point
    // (x, y), blended by `alpha`.
    void draw_image(const imaging::Image& image, double x, double y, double alpha = 1.0);

    // One line of text with its top at `top`; returns the x just after the last glyph.
    double draw_text(double x, double top, std::string_view utf8, const TextStyle& style);
    // Width in points of `utf8` drawn in `style` on this canvas.
    double text_width(std::string_view utf8, const TextStyle& style) const;
    // Line height in points (glyph rows including descenders).
    double text_height(const TextStyle& style) const;
    // `utf8` cut at the end, with "..." appended, so that it fits `max_width` points.
    std::string fit_text(std::string_view utf8, double max_width, const TextStyle& style) const;

  private:
    struct PixelBox {
        int x0, y0, x1, y1;  // half-open
        bool empty() const { return x0 >= x1 || y0 >= y1; }
    };
    PixelBox to_pixels(const RectF& rect) const;
    double pixel_x(double x) const { return (x - area_.x) * scale_; }
    double pixel_y(double y) const { return (y - area_.y) * scale_; }
    void blend(int x, int y, imaging::Rgb color, int alpha256);
    void fill_box(PixelBox box, imaging::Rgb color, int alpha256);
    int dot_pixels(const TextStyle& style) const;

    RectF area_;
    double scale_;
    imaging::Image image_;
    RectF clip_;
    PixelBox clip_pixels_;
};

}  // namespace sim::render
