#pragma once
// Feathered pixel masks: the editor shows a mask blurred by its feather
// radius, a Gaussian whose sigma is about the radius (layer_mask_data.psd's
// feathered ellipse follows it within a level or two). The mask continues
// beyond its rect with its default colour, which the blur mixes in at the
// rect's edges.
//
// The blur of canvas row y needs mask rows y - reach .. y + reach: a
// FeatherBlur keeps just those rows (a ShapeWindow over the canvas columns
// plus the reach on either side), fed in order by the caller's decoder, so
// memory is (2 reach + 1) rows per feathered mask, not masks x canvas.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/memory_budget.h"
#include "engine/composite/shape_window.h"

namespace engine {

class FeatherBlur {
 public:
  // What the blur of a mask of `feather` pixels over `width` columns holds.
  static uint64_t bytesFor(double feather, uint32_t width);

  // A mask of `feather` pixels over canvas columns [0, width), its rows
  // counted against `budget` (when given), which must outlive the blur.
  FeatherBlur(double feather, int64_t width, MemoryBudget* budget = nullptr);

  // Rows and columns of context on each side.
  int64_t reach() const { return reach_; }

  // The blurred mask of canvas row y, columns [0, width). `produce(y, out)`
  // writes the unblurred mask of row y over columns [-reach, width + reach).
  // Rows should come in order, top to bottom (going back starts over).
  const float* row(int64_t y, const std::function<void(int64_t, float*)>& produce);

 private:
  BudgetShare share_;
  int64_t width_, reach_;
  std::vector<float> kernel_;
  ShapeWindow window_;
  std::vector<float> column_, out_;
  int64_t cachedY_ = INT64_MIN;
};

// Rows of context a feather of this radius needs on each side.
int64_t featherReach(double feather);

}  // namespace engine
