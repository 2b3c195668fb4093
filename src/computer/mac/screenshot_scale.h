// The scale of a screenshot: picture pixels per window point, and its written form.
//
// The scale divides by the window width, but never by less than one point, so a window
// narrower than a point (or with a zero or negative width) does not blow the scale up.
// The stored scale is unrounded; the result carries it rounded to three decimals, halves
// away from zero. Pure functions; no state.
#pragma once

namespace computer::mac {

double screenshot_scale(double picture_width, double window_width);

// `scale` rounded to three decimals, as the result's "scale" member holds it.
double rounded_scale(double scale);

}  // namespace computer::mac
