#include "engine/composite/effects/effect_gradient.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Where pixel centre (x, y) of a width x height box falls on a gradient:
// 0 at its start, 1 at its end, the gradient spanning the box's extent
// along its angle.
double gradientPosition(const Adjustment& a, double x, double y, double width, double height) {
  const double radians = a.angle * 3.14159265358979323846 / 180.0;
  const double dx = std::cos(radians), dy = -std::sin(radians);
  const double cx = width / 2 + a.offsetX * width, cy = height / 2 + a.offsetY * height;
  // Half the gradient's length: the canvas's extent along the direction.
  const double half = std::max(1e-6, (std::fabs(width * dx) + std::fabs(height * dy)) / 2 * a.scale);
  const double px = x - cx, py = y - cy;
  const double along = px * dx + py * dy, across = -px * dy + py * dx;
  double t = 0;
  switch (a.shape) {
    case Adjustment::Shape::Linear: t = along / (2 * half) + 0.5; break;
    case Adjustment::Shape::Reflected: t = std::fabs(along) / half; break;
    case Adjustment::Shape::Radial: t = std::sqrt(px * px + py * py) / half; break;
    case Adjustment::Shape::Diamond: t = (std::fabs(along) + std::fabs(across)) / half; break;
    case Adjustment::Shape::Angle: {
      double turn = std::atan2(-across, along) / (2 * 3.14159265358979323846);
      t = turn < 0 ? turn + 1 : turn;
      break;
    }
  }
  t = std::clamp(t, 0.0, 1.0);
  return a.reverse ? 1 - t : t;
}

}  // namespace

double effectGradientPosition(const Adjustment& g, double x, double y, double w, double h) {
  if (g.shape != Adjustment::Shape::Linear && g.shape != Adjustment::Shape::Reflected)
    return gradientPosition(g, x, y, w, h);
  const double radians = g.angle * kPi / 180.0;
  const double dx = std::cos(radians), dy = -std::sin(radians);
  const double chord =
      std::min(std::fabs(dx) > 1e-9 ? w / std::fabs(dx) : 1e300, std::fabs(dy) > 1e-9 ? h / std::fabs(dy) : 1e300);
  const double half = std::max(1e-6, chord / 2 * g.scale);
  const double along = (x - w / 2 - g.offsetX * w) * dx + (y - h / 2 - g.offsetY * h) * dy;
  double t = g.shape == Adjustment::Shape::Linear ? along / (2 * half) + 0.5 : std::fabs(along) / half;
  t = std::clamp(t, 0.0, 1.0);
  return g.reverse ? 1 - t : t;
}

}  // namespace engine
