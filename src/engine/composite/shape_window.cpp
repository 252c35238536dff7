#include "engine/composite/shape_window.h"

#include <algorithm>

namespace engine {

ShapeWindow::ShapeWindow(int64_t left, int64_t right)
    : left_(left), right_(std::max(left, right)), width_(static_cast<size_t>(right_ - left_)) {}

void ShapeWindow::cover(int64_t top, int64_t bottom, const std::function<void(int64_t, float*)>& produce) {
  if (bottom <= top) return;
  if (top >= bottom_ || top < top_) {
    top_ = bottom_ = top;  // nothing held is of use
  } else {
    top_ = top;
  }
  const auto slot = [](int64_t y, int64_t capacity) {
    return static_cast<size_t>(((y % capacity) + capacity) % capacity);
  };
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

}  // namespace engine
