#pragma once
// A layer's shape as canvas rows: all the effect painter asks of the
// renderer.
#include <cstdint>

namespace engine {

struct LayerRecord;

class ShapeSource {
 public:
  virtual ~ShapeSource() = default;
  // The layer's shape (transparency times masks, 0..1) of canvas row y,
  // columns [x0, x1) (which may reach outside the canvas). A layer's rows
  // are asked for top to bottom, ahead of the band being rendered. When
  // `transparency` is not null it receives the same row before the masks.
  virtual void shapeRow(const LayerRecord& layer, int64_t y, int64_t x0, int64_t x1, float* out,
                        float* transparency) = 0;
};

}  // namespace engine
