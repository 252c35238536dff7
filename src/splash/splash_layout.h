#pragma once
// The splash window fitted to its picture, in twips: the picture at the top
// left, a 300-twip strip of background beneath it holding the check box
// 20 twips above the bottom edge, and a one-pixel border drawn by four lines
// that run past the window's edges and are cut off by it.
#include "platform/splash_layout.h"

namespace splash {

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kStripHeight = 300;
inline constexpr int kCheckBoxLeft = 120;
inline constexpr int kCheckBoxWidth = 4215;
inline constexpr int kCheckBoxHeight = 375;
inline constexpr int kCheckBoxBottomMargin = 20;
// Long enough to cross any window; the window cuts the lines off.
inline constexpr int kLineLength = 10000;
// The right and bottom lines sit this far inside the edge so that they show.
inline constexpr int kEdgeInset = 10;

platform::SplashLayout fitToPicture(QSize picturePixels);

}  // namespace splash
