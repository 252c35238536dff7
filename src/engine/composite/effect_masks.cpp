#include "engine/composite/effect_masks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine {
namespace {

// The Gaussian that stands for an effect's size: the editor's soft edge
// fades over about the size on either side of the shape's edge.
constexpr double kSigmaPerSize = 0.4;

struct Offset {
  int dx, dy;
  float length;
};

// Offsets within `radius`, nearest first.
std::vector<Offset> discOffsets(double radius) {
  std::vector<Offset> out;
  const int r = static_cast<int>(std::ceil(radius));
  for (int dy = -r; dy <= r; ++dy) {
    for (int dx = -r; dx <= r; ++dx) {
      const float length = std::sqrt(static_cast<float>(dx * dx + dy * dy));
      if (length <= radius) out.push_back({dx, dy, length});
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const Offset& a, const Offset& b) { return a.length < b.length; });
  return out;
}

// Coverage of pixel (x, y) by the region within `size` of the pixels whose
// value(q) > 0 (value = alpha, or 1 - alpha for the outside).
template <typename Value>
float coverageNear(const std::vector<Offset>& offsets, double size, int64_t x, int64_t y, Value value) {
  float best = static_cast<float>(size) + 0.5f;
  for (const Offset& o : offsets) {
    if (o.length - 0.5f >= best) break;
    const float v = value(x + o.dx, y + o.dy);
    if (v > 0) best = std::min(best, o.length + 0.5f - v);
  }
  return std::clamp(static_cast<float>(size) - best + 0.5f, 0.0f, 1.0f);
}

std::vector<float> gaussian(double sigma, int& radius) {
  radius = sigma > 0 ? static_cast<int>(std::ceil(3 * sigma)) : 0;
  std::vector<float> k(static_cast<size_t>(2 * radius + 1), 1.0f);
  if (radius == 0) return k;
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    const double v = std::exp(-(i * i) / (2 * sigma * sigma));
    k[static_cast<size_t>(i + radius)] = static_cast<float>(v);
    sum += v;
  }
  for (float& v : k) v = static_cast<float>(v / sum);
  return k;
}

}  // namespace

ShapeWindow::ShapeWindow(int64_t left, int64_t right)
    : left_(left), right_(std::max(left, right)), width_(static_cast<size_t>(right_ - left_)) {}

void ShapeWindow::cover(int64_t top, int64_t bottom, const std::function<void(int64_t, float*)>& produce) {
  if (bottom <= top) return;
  if (top >= bottom_ || top < top_) {
    top_ = bottom_ = top;  // nothing held is of use
  } else {
    top_ = top;
  }
  const auto slot = [](int64_t y, int64_t capacity) { return static_cast<size_t>(((y % capacity) + capacity) % capacity); };
  if (bottom - top > capacity_) {
    const int64_t capacity = bottom - top;
    std::vector<float> rows(static_cast<size_t>(capacity) * width_);
    for (int64_t y = top_; y < bottom_; ++y)
      std::copy_n(rows_.begin() + static_cast<std::ptrdiff_t>(slot(y, capacity_) * width_), width_,
                  rows.begin() + static_cast<std::ptrdiff_t>(slot(y, capacity) * width_));
    rows_ = std::move(rows);
    capacity_ = capacity;
  }
  for (int64_t y = std::max(bottom_, top); y < bottom; ++y) produce(y, rows_.data() + slot(y, capacity_) * width_);
  bottom_ = bottom;
}

void distanceCoverage(const ShapeWindow& shape, double size, bool outside, CoverageRect& out) {
  const std::vector<Offset> offsets = discOffsets(size + 1);
  out.values.assign(static_cast<size_t>(out.width * out.height), 0.0f);
  for (int64_t y = out.top; y < out.top + out.height; ++y) {
    for (int64_t x = out.left; x < out.left + out.width; ++x) {
      out.at(x, y) = outside ? coverageNear(offsets, size, x, y, [&](int64_t qx, int64_t qy) { return shape.at(qx, qy); })
                             : coverageNear(offsets, size, x, y,
                                            [&](int64_t qx, int64_t qy) { return 1.0f - shape.at(qx, qy); });
    }
  }
}

void softShadow(const ShapeWindow& shape, double size, double spread, double dx, double dy, bool inverse,
                CoverageRect& out) {
  const double grow = std::clamp(spread, 0.0, 1.0) * size;
  int radius = 0;
  const std::vector<float> kernel = gaussian((size - grow) * kSigmaPerSize, radius);
  const auto ox = static_cast<int64_t>(std::lround(dx)), oy = static_cast<int64_t>(std::lround(dy));
  // The source rectangle: the output's, moved back by the offset and grown
  // by the kernel's radius.
  const int64_t sl = out.left - ox - radius, st = out.top - oy - radius;
  const int64_t sw = out.width + 2 * radius, sh = out.height + 2 * radius;
  const auto value = [&](int64_t x, int64_t y) { return inverse ? 1.0f - shape.at(x, y) : shape.at(x, y); };
  std::vector<float> src(static_cast<size_t>(sw * sh));
  const std::vector<Offset> offsets = grow > 0 ? discOffsets(grow + 1) : std::vector<Offset>{};
  for (int64_t y = 0; y < sh; ++y) {
    for (int64_t x = 0; x < sw; ++x) {
      const int64_t cx = sl + x, cy = st + y;
      src[static_cast<size_t>(y * sw + x)] = grow > 0 ? coverageNear(offsets, grow, cx, cy, value) : value(cx, cy);
    }
  }
  // Horizontal pass: sh rows by out.width columns.
  std::vector<float> mid(static_cast<size_t>(sh * out.width));
  for (int64_t y = 0; y < sh; ++y) {
    for (int64_t x = 0; x < out.width; ++x) {
      float sum = 0;
      const float* s = src.data() + y * sw + x;
      for (size_t k = 0; k < kernel.size(); ++k) sum += kernel[k] * s[k];
      mid[static_cast<size_t>(y * out.width + x)] = sum;
    }
  }
  out.values.assign(static_cast<size_t>(out.width * out.height), 0.0f);
  for (int64_t y = 0; y < out.height; ++y) {
    for (int64_t x = 0; x < out.width; ++x) {
      float sum = 0;
      for (size_t k = 0; k < kernel.size(); ++k) sum += kernel[k] * mid[static_cast<size_t>((y + static_cast<int64_t>(k)) * out.width + x)];
      out.values[static_cast<size_t>(y * out.width + x)] = std::clamp(sum, 0.0f, 1.0f);
    }
  }
}

int64_t softShadowMargin(double size, double dx, double dy) {
  const double shift = std::max(std::fabs(dx), std::fabs(dy));
  return static_cast<int64_t>(std::ceil(shift + 4 * size)) + 2;
}

}  // namespace engine
