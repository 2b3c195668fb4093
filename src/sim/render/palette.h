// The desktop's colours, in the spirit of a light-appearance Mac. Constants only.
#pragma once

#include "sim/render/image.h"

namespace sim::render::palette {

inline constexpr Rgb kDesktop{58, 92, 140};
inline constexpr Rgb kWindow{236, 236, 236};
inline constexpr Rgb kWindowBorder{168, 168, 168};
inline constexpr Rgb kTitleBar{222, 222, 222};
inline constexpr Rgb kTitleText{60, 60, 60};
inline constexpr Rgb kText{24, 24, 24};
inline constexpr Rgb kDisabledText{150, 150, 150};
inline constexpr Rgb kPlaceholder{160, 160, 160};
inline constexpr Rgb kControl{255, 255, 255};
inline constexpr Rgb kControlBorder{176, 176, 176};
inline constexpr Rgb kField{255, 255, 255};
inline constexpr Rgb kAccent{10, 110, 230};  // selection, checked boxes, links
inline constexpr Rgb kFocusRing{120, 170, 245};
inline constexpr Rgb kSelectedText{255, 255, 255};
inline constexpr Rgb kRowAlternate{245, 245, 245};
inline constexpr Rgb kSeparator{210, 210, 210};
inline constexpr Rgb kMenuBar{246, 246, 246};
inline constexpr Rgb kDock{215, 220, 228};
inline constexpr Rgb kClose{255, 95, 87};
inline constexpr Rgb kMinimise{254, 188, 46};
inline constexpr Rgb kZoom{40, 200, 64};
inline constexpr Rgb kWhite{255, 255, 255};

}  // namespace sim::render::palette
