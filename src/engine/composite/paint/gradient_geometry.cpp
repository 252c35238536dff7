#include "engine/composite/paint/gradient_geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/psd/layer_records.h"

namespace engine {

GradientBox gradientBox(const LayerRecord& r, uint32_t width, uint32_t height) {
  // Aligned with the layer, a gradient spans the layer's bounds: its
  // outline, or the rect of a pixel mask that hides what lies outside;
  // otherwise, and when not aligned, the canvas.
  GradientBox box{0, 0, double(width), double(height)};
  if (!r.adjustment.alignWithLayer) return box;
  if (r.hasVectorMask && !r.vectorMaskDisabled && !r.vectorPath.empty() && !r.vectorPath.invert) {
    box = {HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const auto& polygon : r.vectorPath.polygons) {
      for (const auto& p : polygon) {
        box.left = std::min(box.left, p.x * width), box.right = std::max(box.right, p.x * width);
        box.top = std::min(box.top, p.y * height), box.bottom = std::max(box.bottom, p.y * height);
      }
    }
  } else if (r.mask.present && !r.mask.disabled && r.mask.defaultColor == 0 && !r.mask.rect.empty()) {
    box = {double(r.mask.rect.left), double(r.mask.rect.top), double(r.mask.rect.right), double(r.mask.rect.bottom)};
  }
  return box;
}

GradientGeometry::GradientGeometry(const Adjustment& a, const GradientBox& box) : shape_(a.shape), reverse_(a.reverse) {
  const double w = std::max(0.0, box.right - box.left), h = std::max(0.0, box.bottom - box.top);
  const double cx = (box.left + box.right) / 2 + a.offsetX * w, cy = (box.top + box.bottom) / 2 + a.offsetY * h;
  const double radians = a.angle * 3.14159265358979323846 / 180.0;
  const double dx = std::cos(radians), dy = -std::sin(radians);
  // Half-length: where the line through the centre leaves the box.
  constexpr double kTiny = 1e-9;
  double half = std::min(std::fabs(dx) > kTiny ? (w / 2) / std::fabs(dx) : HUGE_VAL,
                         std::fabs(dy) > kTiny ? (h / 2) / std::fabs(dy) : HUGE_VAL);
  if (!std::isfinite(half)) half = 0;
  half *= a.scale;
  // Whole pixels; an end that lands on a pixel edge up to rounding stays
  // on it (an outline's fixed-point edge at 31.999998 is 32).
  const auto whole = [](double v) { return std::floor(v + 1e-3); };
  const double endX = whole(cx + half * dx), endY = whole(cy + half * dy);
  if (shape_ == Adjustment::Shape::Linear) {
    startX_ = whole(cx - half * dx);
    startY_ = whole(cy - half * dy);
  } else {
    startX_ = cx;
    startY_ = cy;
  }
  vx_ = endX - startX_;
  vy_ = endY - startY_;
  length2_ = vx_ * vx_ + vy_ * vy_;
}

double GradientGeometry::position(double x, double y) const {
  if (length2_ <= 0) return reverse_ ? 1.0 : 0.0;
  const double px = x - startX_, py = y - startY_;
  const double along = (px * vx_ + py * vy_) / length2_;
  const double across = (py * vx_ - px * vy_) / length2_;
  double t = 0;
  switch (shape_) {
    case Adjustment::Shape::Linear: t = along; break;
    case Adjustment::Shape::Reflected: t = std::fabs(along); break;
    case Adjustment::Shape::Radial: t = std::sqrt(along * along + across * across); break;
    case Adjustment::Shape::Diamond: t = std::fabs(along) + std::fabs(across); break;
    case Adjustment::Shape::Angle: {
      // Clockwise on the canvas from the end direction, a full turn to 1.
      // A pixel on the start ray (to rounding) starts the turn.
      const double turn = std::atan2(across, along) / (2 * 3.14159265358979323846);
      t = turn < -1e-9 ? turn + 1 : std::max(0.0, turn);
      break;
    }
  }
  t = std::clamp(t, 0.0, 1.0);
  return reverse_ ? 1 - t : t;
}

}  // namespace engine
