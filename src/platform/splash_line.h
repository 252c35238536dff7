#pragma once
// One border line of the splash window, in twips.
#include <QPoint>

namespace platform {

struct SplashLine {
  QPoint from;
  QPoint to;
};

}  // namespace platform
