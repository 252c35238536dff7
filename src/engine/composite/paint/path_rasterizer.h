#pragma once
// Vector masks (vector_path.h) drawn as anti-aliased coverage rows.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/psd/vector_path.h"

namespace engine {

// Rasterises paths into coverage rows (0..1 per pixel, anti-aliased) with
// each shape's subpaths by the even-odd rule, shapes joined by their operations.
class PathRasterizer {
 public:
  PathRasterizer(const VectorPath& path, uint32_t width, uint32_t height);
  // Coverage of canvas row y, columns [0, width), into `out`.
  void row(int64_t y, float* out) const;

 private:
  struct Edge {
    double x0, y0, x1, y1;
    size_t shape;  // index into operations_
  };
  std::vector<Edge> edges_;
  std::vector<VectorPath::Operation> operations_;  // per shape
  uint32_t width_;
  bool invert_;
  bool wholeCanvas_;
};

}  // namespace engine
