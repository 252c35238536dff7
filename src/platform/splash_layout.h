#pragma once
// Where the splash window puts its parts, in twips (15 to a pixel), as the
// splash logic computed them.
#include "platform/splash_line.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <array>

namespace platform {

struct SplashLayout {
  QString caption;
  QSize clientSize;  // the window's inside
  QRect picture;     // the picture at its top left, and the strip beneath it
  QRect checkBox;
  std::array<SplashLine, 4> lines;  // left, top, right and bottom edges
};

}  // namespace platform
