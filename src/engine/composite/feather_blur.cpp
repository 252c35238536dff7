#include "engine/composite/feather_blur.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The editor's feather radius is the blur's sigma.
constexpr double kSigmaPerRadius = 1.0;

}  // namespace

int64_t featherReach(double feather) {
  return feather > 0 ? static_cast<int64_t>(std::ceil(3 * feather * kSigmaPerRadius)) : 0;
}

uint64_t FeatherBlur::bytesFor(double feather, uint32_t width) {
  // The window's rows, and its column sums and output as much again.
  const auto reach = static_cast<double>(featherReach(feather));
  const double bytes = (2 * reach + 1) * (width + 2 * reach) * sizeof(float) * 2;
  return bytes >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(bytes);
}

FeatherBlur::FeatherBlur(double feather, int64_t width, MemoryBudget* budget)
    : share_(budget, bytesFor(feather, static_cast<uint32_t>(width)), "the blur of a feathered mask"),
      width_(width),
      reach_(featherReach(feather)),
      window_(-reach_, width + reach_) {
  const double sigma = feather * kSigmaPerRadius;
  kernel_.resize(static_cast<size_t>(2 * reach_ + 1), 1.0f);
  double sum = 0;
  for (int64_t i = -reach_; i <= reach_; ++i) {
    const double v = sigma > 0 ? std::exp(-double(i * i) / (2 * sigma * sigma)) : 1.0;
    kernel_[static_cast<size_t>(i + reach_)] = static_cast<float>(v);
    sum += v;
  }
  for (float& v : kernel_) v = static_cast<float>(v / sum);
  column_.resize(static_cast<size_t>(width + 2 * reach_));
  out_.resize(static_cast<size_t>(width));
}

const float* FeatherBlur::row(int64_t y, const std::function<void(int64_t, float*)>& produce) {
  if (y == cachedY_) return out_.data();
  window_.cover(y - reach_, y + reach_ + 1, produce);
  // Down the columns, then along the row.
  std::fill(column_.begin(), column_.end(), 0.0f);
  for (int64_t k = -reach_; k <= reach_; ++k) {
    const float w = kernel_[static_cast<size_t>(k + reach_)];
    for (int64_t x = -reach_; x < width_ + reach_; ++x)
      column_[static_cast<size_t>(x + reach_)] += w * window_.at(x, y + k);
  }
  for (int64_t x = 0; x < width_; ++x) {
    float sum = 0;
    const float* c = column_.data() + x;  // column x - reach
    for (size_t k = 0; k < kernel_.size(); ++k) sum += kernel_[k] * c[k];
    out_[static_cast<size_t>(x)] = std::clamp(sum, 0.0f, 1.0f);
  }
  cachedY_ = y;
  return out_.data();
}

}  // namespace engine
