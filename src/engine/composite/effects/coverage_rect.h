#pragma once
// Coverage of a layer effect (0..1 per pixel) over a rectangle of the canvas.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// A rectangle of effect coverage: rows [top, top + height) by columns
// [left, left + width) of the canvas.
struct CoverageRect {
  int64_t left = 0, top = 0, width = 0, height = 0;
  std::vector<float> values;
  float& at(int64_t x, int64_t y) { return values[static_cast<size_t>((y - top) * width + (x - left))]; }
  float at(int64_t x, int64_t y) const { return values[static_cast<size_t>((y - top) * width + (x - left))]; }
};

}  // namespace engine
