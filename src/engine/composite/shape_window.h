#pragma once
// A layer's shape alpha (transparency times masks, 0..1) for the rows a band
// needs: the band's rows plus a margin above and below, over the layer's
// columns plus the margin. Rows arrive in order, top to bottom, and rows
// above the window are dropped, so memory is the window's (band + 2 margin
// rows by layer width + 2 margin), whatever the canvas height.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class ShapeWindow {
 public:
  // Columns [left, right) of the canvas (may reach outside it).
  ShapeWindow(int64_t left, int64_t right);

  int64_t left() const { return left_; }
  int64_t right() const { return right_; }

  // Makes rows [top, bottom) available; rows are produced once, in order,
  // by `produce(y, out)` (right - left floats). Calls must not move up.
  void cover(int64_t top, int64_t bottom, const std::function<void(int64_t, float*)>& produce);

  // Alpha at (x, y); 0 outside the columns or the rows held.
  float at(int64_t x, int64_t y) const {
    if (x < left_ || x >= right_ || y < top_ || y >= bottom_) return 0.0f;
    return rows_[static_cast<size_t>(((y % capacity_) + capacity_) % capacity_) * width_ +
                 static_cast<size_t>(x - left_)];
  }

 private:
  int64_t left_, right_;
  size_t width_;
  int64_t capacity_ = 0;  // rows the ring holds
  int64_t top_ = 0, bottom_ = 0;
  std::vector<float> rows_;
};

}  // namespace engine
