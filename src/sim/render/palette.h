// The desktop's colours, in the spirit of a light-appearance Mac. Constants only.
#pragma once

#include "imaging/image.h"

namespace sim::render::palette {

// Fills a whole-screen canvas first, so it shows wherever nothing covers it.
inline constexpr imaging::Rgb kDesktop{58, 92, 140};
inline constexpr imaging::Rgb kWindow{236, 236, 236};
// Painted over the full frame, then covered by kWindow one point in, which leaves a one-point
// border.
inline constexpr imaging::Rgb kWindowBorder{168, 168, 168};
inline constexpr imaging::Rgb kTitleBar{222, 222, 222};
inline constexpr imaging::Rgb kTitleText{60, 60, 60};
inline constexpr imaging::Rgb kText{24, 24, 24};
inline constexpr imaging::Rgb kDisabledText{150, 150, 150};
inline constexpr imaging::Rgb kPlaceholder{160, 160, 160};
inline constexpr imaging::Rgb kControl{255, 255, 255};
inline constexpr imaging::Rgb kControlBorder{176, 176, 176};
inline constexpr imaging::Rgb kField{255, 255, 255};
inline constexpr imaging::Rgb kAccent{10, 110, 230};  // selection, checked boxes, links
inline constexpr imaging::Rgb kFocusRing{120, 170, 245};
inline constexpr imaging::Rgb kSelectedText{255, 255, 255};
inline constexpr imaging::Rgb kRowAlternate{245, 245, 245};
inline constexpr imaging::Rgb kSeparator{210, 210, 210};
// Laid at 0.96 opacity for the screen's bar, but at full strength for non-panel windows of layer
// 24 and up.
inline constexpr imaging::Rgb kMenuBar{246, 246, 246};
inline constexpr imaging::Rgb kDock{215, 220, 228};
// This and the next two are the title-bar circles, left to right, for windows whose tree supplies
// no close button.
inline constexpr imaging::Rgb kClose{255, 95, 87};
inline constexpr imaging::Rgb kMinimise{254, 188, 46};
inline constexpr imaging::Rgb kZoom{40, 200, 64};
inline constexpr imaging::Rgb kWhite{255, 255, 255};

}  // namespace sim::render::palette
