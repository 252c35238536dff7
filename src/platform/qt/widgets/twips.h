#pragma once
// Window geometry is given in twips, 15 to a pixel at 96 dots per inch.
#include <QRect>

namespace platform {

inline constexpr int kTwipsPerPixel = 15;

inline int twipsToPixels(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

inline QRect twipsRect(int left, int top, int width, int height) {
  return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

}  // namespace platform
