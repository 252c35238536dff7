#pragma once
// Reading an adjustment layer's block and applying it to one pixel, for the
// adjustment tests.
#include <gtest/gtest.h>

#include <vector>

#include "engine/composite/adjustments/apply_adjustment.h"
#include "engine/io/byte_cursor.h"
#include "engine/psd/adjustment.h"

namespace adjustmenttest {

// The adjustment that the block `data` under `key` ("levl", "vibA", ...) holds.
inline engine::Adjustment read(const char* key, const std::vector<uint8_t>& data) {
  engine::Adjustment a;
  engine::ByteCursor c(data.data(), data.size(), 0, "test block", false);
  engine::readAdjustment(reinterpret_cast<const uint8_t*>(key), c, a);
  return a;
}

inline std::vector<float> applied(const engine::Adjustment& a, std::vector<float> pixel,
                                  engine::ColorMode mode = engine::ColorMode::Rgb) {
  engine::applyAdjustment(a, pixel.data(), static_cast<unsigned>(pixel.size()), mode);
  return pixel;
}

inline void expectNear(const std::vector<float>& got, const std::vector<float>& expected, float tolerance = 1e-3f) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], tolerance) << "channel " << i;
}

}  // namespace adjustmenttest
