// A captured state: what the agent saw of one application window.
//
// Its numbered elements (element n is entry n - 1 of `elems`), the window, the window's
// frame, the screenshot scale and the `state_id` that later actions quote. A state owns its
// window and elements (one reference each) and releases them when it is dropped. Plain
// values, moved between the capture and the store on the request thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "computer/ffi/cf.h"
#include "computer/mac/rect.h"

namespace computer::mac {

// One numbered element.
struct Elem {
    // AXPosition and AXSize at capture, when both were read; then width and height are > 0.
    std::optional<Rect> frame;
    ffi::Cf element;
};

struct State {
    // The captured window element; null only in states not made by a capture.
    ffi::Cf window;
    // The window's frame at capture, when its position and size could be read.
    std::optional<Rect> frame;
    bool has_screenshot = false;
    // Screenshot pixels per window point, unrounded; meaningful only with `has_screenshot`.
    double scale = 1.0;
    std::string state_id;
    std::vector<Elem> elems;
    std::int32_t pid = 0;
};

}  // namespace computer::mac
