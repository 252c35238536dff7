/*
 * Lays the splash window out in twips from the picture's pixel size: a background strip under the
 * picture holds the check box, and four long lines form the border.
 */
#include "splash/splash_layout.h"

namespace splash {

platform::SplashLayout fitToPicture(QSize picturePixels) {
  const int pictureWidth = picturePixels.width() * kTwipsPerPixel;
  const int pictureHeight = picturePixels.height() * kTwipsPerPixel;
  const int w = pictureWidth;
  // For example, a 400 × 300 pixel picture gives w = 6000 and h = 4500 + 300 = 4800.
  const int h = pictureHeight + kStripHeight;

  platform::SplashLayout layout;
  layout.caption = QStringLiteral("Tessavane");
  // The picture's box spans the whole client area, the strip included.
  layout.picture = QRect(0, 0, w, h);
  layout.clientSize = QSize(w, h);
  // For h = 4800 the check box's top is 4800 − 375 − 20 = 4405.
  layout.checkBox = QRect(kCheckBoxLeft, h - kCheckBoxHeight - kCheckBoxBottomMargin, kCheckBoxWidth, kCheckBoxHeight);
  // The left and top lines run along 0. The right and bottom lines sit 10 twips inside w and h.
  layout.lines = {{
      {QPoint(0, 0), QPoint(0, kLineLength)},
      {QPoint(0, 0), QPoint(kLineLength, 0)},
      {QPoint(w - kEdgeInset, 0), QPoint(w - kEdgeInset, kLineLength)},
      {QPoint(0, h - kEdgeInset), QPoint(kLineLength, h - kEdgeInset)},
  }};
  return layout;
}

}  // namespace splash
