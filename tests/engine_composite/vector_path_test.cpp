// Vector masks: path records read into polygons and filled with
// anti-aliased coverage.
#include <gtest/gtest.h>

#include <vector>

#include "engine/composite/vector_path.h"
#include "engine/io/byte_cursor.h"

namespace {

void put16(std::vector<uint8_t>& o, int v) {
  o.push_back(static_cast<uint8_t>(v >> 8));
  o.push_back(static_cast<uint8_t>(v));
}
void put32(std::vector<uint8_t>& o, int64_t v) {
  for (int b = 3; b >= 0; --b) o.push_back(static_cast<uint8_t>(v >> (8 * b)));
}

// A vector mask block with one closed subpath of straight knots at the
// given (x, y) fractions of the canvas.
std::vector<uint8_t> polygonBlock(const std::vector<std::pair<double, double>>& points, uint32_t flags = 0) {
  std::vector<uint8_t> o;
  put32(o, 3);
  put32(o, flags);
  std::vector<uint8_t> fill(26, 0);
  fill[1] = 6;  // path fill rule record: nothing to draw
  o.insert(o.end(), fill.begin(), fill.end());
  put16(o, 0);
  put16(o, static_cast<int>(points.size()));
  o.insert(o.end(), 22, 0);
  for (const auto& [x, y] : points) {
    put16(o, 1);
    for (int i = 0; i < 3; ++i) {
      put32(o, static_cast<int64_t>(y * 16777216.0));
      put32(o, static_cast<int64_t>(x * 16777216.0));
    }
  }
  return o;
}

engine::VectorPath read(const std::vector<uint8_t>& data) {
  return engine::readVectorPath(engine::ByteCursor(data.data(), data.size(), 0, "vector mask", false));
}

TEST(VectorPath, ASquareCoversItsPixelsAndHalfOfItsEdgePixels) {
  // 10 x 10 canvas; the square from x 2.5 to 7.5, y 2 to 8.
  const auto path = read(polygonBlock({{0.25, 0.2}, {0.75, 0.2}, {0.75, 0.8}, {0.25, 0.8}}));
  ASSERT_EQ(path.polygons.size(), 1u);
  engine::PathRasterizer raster(path, 10, 10);
  std::vector<float> row(10);
  raster.row(5, row.data());
  EXPECT_FLOAT_EQ(row[0], 0);
  EXPECT_NEAR(row[2], 0.5f, 1e-5);
  EXPECT_FLOAT_EQ(row[3], 1);
  EXPECT_FLOAT_EQ(row[6], 1);
  EXPECT_NEAR(row[7], 0.5f, 1e-5);
  EXPECT_FLOAT_EQ(row[9], 0);
  raster.row(1, row.data());
  EXPECT_FLOAT_EQ(row[5], 0) << "above the square";
  raster.row(8, row.data());
  EXPECT_FLOAT_EQ(row[5], 0) << "the square ends at y = 8";
}

// A 10 x 10 canvas's square from (0.2, 0.2) to (0.8, 0.8) whose run from
// its last knot (0.2, 0.8) back to its first (0.2, 0.2) has control points
// pulled out to x = -0.4: closed, that run bulges to the left edge; open
// (selectors 3 and 4), the editor fills it as if closed by a straight line.
TEST(VectorPath, OpenSubpathsCloseWithAStraightLine) {
  for (const bool open : {false, true}) {
    std::vector<uint8_t> o;
    put32(o, 3);
    put32(o, 0);
    put16(o, open ? 3 : 0);
    put16(o, 4);
    o.insert(o.end(), 22, 0);
    const double knots[4][2] = {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}};
    for (int k = 0; k < 4; ++k) {
      put16(o, open ? 4 : 1);
      const double x = knots[k][0], y = knots[k][1];
      const double beforeX = k == 0 ? -0.4 : x, afterX = k == 3 ? -0.4 : x;
      for (const double px : {beforeX, x, afterX}) {
        put32(o, static_cast<int64_t>(y * 16777216.0));
        put32(o, static_cast<int64_t>(px * 16777216.0));
      }
    }
    engine::PathRasterizer raster(read(o), 10, 10);
    std::vector<float> row(10);
    raster.row(5, row.data());
    SCOPED_TRACE(open ? "open" : "closed");
    EXPECT_NEAR(row[5], 1, 1e-5);
    if (open) {
      EXPECT_NEAR(row[0], 0, 1e-5);
      EXPECT_NEAR(row[1], 0, 1e-5);
    } else {
      EXPECT_GT(row[0], 0.5f);
    }
  }
}

TEST(VectorPath, InvertedMasksAndTriangles) {
  const auto inverted = read(polygonBlock({{0.25, 0.2}, {0.75, 0.2}, {0.75, 0.8}, {0.25, 0.8}}, 1));
  EXPECT_TRUE(inverted.invert);
  engine::PathRasterizer raster(inverted, 10, 10);
  std::vector<float> row(10);
  raster.row(5, row.data());
  EXPECT_FLOAT_EQ(row[0], 1);
  EXPECT_FLOAT_EQ(row[5], 0);

  // A right triangle over the whole canvas covers about half of it.
  const auto triangle = read(polygonBlock({{0, 0}, {1, 1}, {0, 1}}));
  engine::PathRasterizer t(triangle, 40, 40);
  double area = 0;
  std::vector<float> wide(40);
  for (int y = 0; y < 40; ++y) {
    t.row(y, wide.data());
    for (float v : wide) area += v;
  }
  EXPECT_NEAR(area / 1600, 0.5, 0.01);
}

TEST(VectorPath, DamagedRecordsEndThePath) {
  EXPECT_TRUE(read({}).empty());
  auto block = polygonBlock({{0.1, 0.1}, {0.9, 0.1}, {0.5, 0.9}});
  block.resize(block.size() - 13);  // the last knot cut short
  const auto path = read(block);
  ASSERT_EQ(path.polygons.size(), 1u) << "the two whole knots still form a (degenerate) path";
  const auto disabled = read(polygonBlock({{0.1, 0.1}, {0.9, 0.1}, {0.5, 0.9}}, 4));
  EXPECT_TRUE(disabled.disabled);
}

}  // namespace
