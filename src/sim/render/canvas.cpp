#include "sim/render/canvas.h"

#include <algorithm>
#include <cmath>

#include "common/utf8.h"
#include "sim/render/font.h"

namespace sim::render {
namespace {

int to_alpha256(double alpha) {
    if (!(alpha > 0.0)) return 0;
    return static_cast<int>(std::lround(std::min(alpha, 1.0) * 256.0));
}

int round_pixel(double value) {
    // Far-off coordinates are clamped before conversion so huge frames cannot overflow.
    return static_cast<int>(std::lround(std::clamp(value, -1e8, 1e8)));
}

}  // namespace

std::optional<RectF> intersect(const RectF& a, const RectF& b) {
    const double x0 = std::max(a.x, b.x);
    const double y0 = std::max(a.y, b.y);
    const double x1 = std::min(a.x + a.width, b.x + b.width);
    const double y1 = std::min(a.y + a.height, b.y + b.height);
    if (!(x1 > x0) || !(y1 > y0)) return std::nullopt;
    return RectF{x0, y0, x1 - x0, y1 - y0};
}

Canvas::Canvas(RectF area, double scale, imaging::Rgb background)
    : area_(area),
      scale_(scale > 0.0 ? scale : 1.0),
      image_(std::max(1, round_pixel(area.width * scale_)),
             std::max(1, round_pixel(area.height * scale_)), background),
      clip_(area) {
    reset_clip();
}

void Canvas::reset_clip() {
    clip_ = area_;
    clip_pixels_ = {0, 0, image_.width, image_.height};
}

void Canvas::set_clip(const RectF& clip) {
    const auto inside = intersect(clip, area_);
    clip_ = inside.value_or(RectF{area_.x, area_.y, 0.0, 0.0});
    const PixelBox box{round_pixel(pixel_x(clip_.x)), round_pixel(pixel_y(clip_.y)),
                       round_pixel(pixel_x(clip_.x + clip_.width)),
                       round_pixel(pixel_y(clip_.y + clip_.height))};
    clip_pixels_ = {std::clamp(box.x0, 0, image_.width), std::clamp(box.y0, 0, image_.height),
                    std::clamp(box.x1, 0, image_.width), std::clamp(box.y1, 0, image_.height)};
}

Canvas::PixelBox Canvas::to_pixels(const RectF& rect) const {
    PixelBox box{round_pixel(pixel_x(rect.x)), round_pixel(pixel_y(rect.y)),
                 round_pixel(pixel_x(rect.x + rect.width)),
                 round_pixel(pixel_y(rect.y + rect.height))};
    box.x0 = std::max(box.x0, clip_pixels_.x0);
    box.y0 = std::max(box.y0, clip_pixels_.y0);
    box.x1 = std::min(box.x1, clip_pixels_.x1);
    box.y1 = std::min(box.y1, clip_pixels_.y1);
    return box;
}

void Canvas::blend(int x, int y, imaging::Rgb color, int alpha256) {
    if (x < clip_pixels_.x0 || y < clip_pixels_.y0 || x >= clip_pixels_.x1 || y >= clip_pixels_.y1)
        return;
    if (alpha256 >= 256) {
        image_.set(x, y, color);
        return;
    }
    const imaging::Rgb old = image_.at(x, y);
    const auto mix = [alpha256](int under, int over) {
        return static_cast<std::uint8_t>((over * alpha256 + under * (256 - alpha256)) >> 8);
    };
    image_.set(x, y, {mix(old.r, color.r), mix(old.g, color.g), mix(old.b, color.b)});
}

void Canvas::fill_box(PixelBox box, imaging::Rgb color, int alpha256) {
    box.x0 = std::max(box.x0, clip_pixels_.x0);
    box.y0 = std::max(box.y0, clip_pixels_.y0);
    box.x1 = std::min(box.x1, clip_pixels_.x1);
    box.y1 = std::min(box.y1, clip_pixels_.y1);
    if (box.empty() || alpha256 <= 0) return;
    const int a = std::min(alpha256, 256);
    for (int y = box.y0; y < box.y1; ++y) {
        std::uint8_t* p = &image_.pixels[static_cast<std::size_t>(y) * image_.stride() +
                                         static_cast<std::size_t>(box.x0) * 3];
        for (int x = box.x0; x < box.x1; ++x, p += 3) {
            p[0] = static_cast<std::uint8_t>((color.r * a + p[0] * (256 - a)) >> 8);
            p[1] = static_cast<std::uint8_t>((color.g * a + p[1] * (256 - a)) >> 8);
            p[2] = static_cast<std::uint8_t>((color.b * a + p[2] * (256 - a)) >> 8);
        }
    }
}

void Canvas::fill_rect(const RectF& rect, imaging::Rgb color, double alpha) {
    fill_box(to_pixels(rect), color, to_alpha256(alpha));
}

void Canvas::stroke_rect(const RectF& rect, imaging::Rgb color, double line, double alpha) {
    const double w = std::min({line, rect.width / 2.0, rect.height / 2.0});
    if (!(w > 0.0)) return;
    fill_rect({rect.x, rect.y, rect.width, w}, color, alpha);
    fill_rect({rect.x, rect.y + rect.height - w, rect.width, w}, color, alpha);
    fill_rect({rect.x, rect.y + w, w, rect.height - 2 * w}, color, alpha);
    fill_rect({rect.x + rect.width - w, rect.y + w, w, rect.height - 2 * w}, color, alpha);
}

void Canvas::fill_rounded_rect(const RectF& rect, double radius, imaging::Rgb color, double alpha) {
    const PixelBox box = to_pixels(rect);
    if (box.empty()) return;
    const int a = to_alpha256(alpha);
    const double r =
        std::clamp(radius * scale_, 0.0, std::min(rect.width, rect.height) * scale_ / 2.0);
    const double left = pixel_x(rect.x), top = pixel_y(rect.y);
    const double right = pixel_x(rect.x + rect.width), bottom = pixel_y(rect.y + rect.height);
    for (int y = box.y0; y < box.y1; ++y) {
        const double cy = y + 0.5;
        for (int x = box.x0; x < box.x1; ++x) {
            const double cx = x + 0.5;
            // Distance into a corner's square, measured from the corner circle's centre.
            const double dx = std::max({left + r - cx, cx - (right - r), 0.0});
            const double dy = std::max({top + r - cy, cy - (bottom - r), 0.0});
            if (dx * dx + dy * dy <= r * r) blend(x, y, color, a);
        }
    }
}

void Canvas::fill_ellipse(const RectF& rect, imaging::Rgb color, double alpha) {
    const PixelBox box = to_pixels(rect);
    if (box.empty() || !(rect.width > 0.0) || !(rect.height > 0.0)) return;
    const int a = to_alpha256(alpha);
    const double cx = pixel_x(rect.x + rect.width / 2.0), cy = pixel_y(rect.y + rect.height / 2.0);
    const double rx = rect.width * scale_ / 2.0, ry = rect.height * scale_ / 2.0;
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            const double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
            if (nx * nx + ny * ny <= 1.0) blend(x, y, color, a);
        }
    }
}

void Canvas::draw_line(double x0, double y0, double x1, double y1, imaging::Rgb color,
                       double width) {
    const double length = std::hypot(x1 - x0, y1 - y0) * scale_;
    const int steps = std::clamp(static_cast<int>(std::ceil(length * 2.0)), 1, 1 << 16);
    const double half = std::max(0.5, width * scale_ / 2.0);
    // A line is a run of small squares; good enough for check marks and arrows.
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double px = pixel_x(x0 + (x1 - x0) * t), py = pixel_y(y0 + (y1 - y0) * t);
        fill_box({std::max(round_pixel(px - half), clip_pixels_.x0),
                  std::max(round_pixel(py - half), clip_pixels_.y0),
                  std::min(round_pixel(px + half), clip_pixels_.x1),
                  std::min(round_pixel(py + half), clip_pixels_.y1)},
                 color, 256);
    }
}

void Canvas::draw_image(const imaging::Image& image, double x, double y, double alpha) {
    const int a = to_alpha256(alpha);
    if (a <= 0 || image.empty()) return;
    const int left = round_pixel(pixel_x(x)), top = round_pixel(pixel_y(y));
    const int x0 = std::max(left, clip_pixels_.x0),
              x1 = std::min(left + image.width, clip_pixels_.x1);
    const int y0 = std::max(top, clip_pixels_.y0),
              y1 = std::min(top + image.height, clip_pixels_.y1);
    for (int py = y0; py < y1; ++py) {
        const std::uint8_t* src =
            &image.pixels[static_cast<std::size_t>(py - top) * image.stride() +
                          static_cast<std::size_t>(x0 - left) * 3];
        std::uint8_t* dst = &image_.pixels[static_cast<std::size_t>(py) * image_.stride() +
                                           static_cast<std::size_t>(x0) * 3];
        for (int i = 0; i < (x1 - x0) * 3; ++i) {
            dst[i] = static_cast<std::uint8_t>((src[i] * a + dst[i] * (256 - a)) >> 8);
        }
    }
}

int Canvas::dot_pixels(const TextStyle& style) const {
    return std::clamp(round_pixel(style.dot * scale_), 1, 64);
}

double Canvas::draw_text(double x, double top, std::string_view utf8, const TextStyle& style) {
    const int dot = dot_pixels(style);
    int pen_x = round_pixel(pixel_x(x));
    const int pen_y = round_pixel(pixel_y(top));
    for (const Glyph* glyph : glyphs_for(utf8)) {
        if (pen_x >= clip_pixels_.x1) break;  // the rest is clipped away anyway
        if (pen_x + kGlyphAdvance * dot > clip_pixels_.x0) {
            for (int row = 0; row < kGlyphRows; ++row) {
                for (int column = 0; column < kGlyphColumns; ++column) {
                    if (!glyph->ink(column, row)) continue;
                    const int gx = pen_x + column * dot, gy = pen_y + row * dot;
                    fill_box(
                        {std::max(gx, clip_pixels_.x0), std::max(gy, clip_pixels_.y0),
                         std::min(gx + dot, clip_pixels_.x1), std::min(gy + dot, clip_pixels_.y1)},
                        style.color, 256);
                }
            }
        }
        pen_x += kGlyphAdvance * dot;
    }
    return area_.x + pen_x / scale_;
}

double Canvas::text_width(std::string_view utf8, const TextStyle& style) const {
    return static_cast<double>(glyphs_for(utf8).size()) * kGlyphAdvance * dot_pixels(style) /
           scale_;
}

double Canvas::text_height(const TextStyle& style) const {
    return static_cast<double>(kGlyphRows) * dot_pixels(style) / scale_;
}

std::string Canvas::fit_text(std::string_view utf8, double max_width,
                             const TextStyle& style) const {
    if (text_width(utf8, style) <= max_width) return std::string(utf8);
    const double glyph = kGlyphAdvance * dot_pixels(style) / scale_;
    const long room = static_cast<long>(std::floor(max_width / glyph)) - 3;  // for "..."
    if (room <= 0) return room == 0 ? "..." : "";
    // Cut on scalar boundaries, counting glyphs as the font draws them.
    const std::string text =
        common::is_valid_utf8(utf8) ? std::string(utf8) : common::decode_lossy(utf8);
    std::string out;
    long used = 0;
    for (std::size_t offset = 0; offset < text.size();) {
        const std::size_t start = offset;
        common::next_scalar(text, offset);
        const auto count = static_cast<long>(
            glyphs_for(std::string_view(text).substr(start, offset - start)).size());
        if (used + count > room) break;
        used += count;
        out.append(text, start, offset - start);
    }
    return out + "...";
}

}  // namespace sim::render
