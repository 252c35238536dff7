// Vector masks: path records read into polygons and filled with
// anti-aliased coverage.
#include <gtest/gtest.h>
#include "support/corpus.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/composite/paint/path_rasterizer.h"
#include "engine/io/byte_cursor.h"
#include "engine/io/mapped_file.h"
#include "engine/psd/channel_rows.h"
#include "engine/psd/layer_records.h"
#include "engine/psd/psd_sections.h"
#include "engine/psd/vector_path.h"
#include "psd_writer/vector_mask.h"

namespace {

// A vector mask block with one closed subpath of straight knots at the
// given (x, y) fractions of the canvas, after the path fill rule record
// (which has nothing to draw).
std::vector<uint8_t> polygonBlock(const std::vector<std::pair<double, double>>& points, uint32_t flags = 0) {
  psdwriter::VectorMaskWriter w(flags);
  w.fillRule();
  w.subpath(static_cast<uint16_t>(points.size()));
  for (const auto& [x, y] : points) w.corner({x, y});
  return w.take();
}

engine::VectorPath read(const std::vector<uint8_t>& data) {
  return engine::readVectorPath(engine::ByteCursor(data.data(), data.size(), 0, "vector mask", false));
}

TEST(VectorPath, AMaskWithoutSubpathsRevealsOrHidesTheWholeCanvas) {
  // Only the fill-rule record: "reveal all", or "hide all" when inverted. A
  // subpath with no knots is a shape with nothing to draw instead.
  struct Case {
    const char* what;
    uint32_t flags;
    bool emptySubpath;
    bool drawable;
    float coverage;
  } cases[] = {{"reveal all", 0, false, true, 1.0f},
               {"hide all", 1, false, true, 0.0f},
               {"subpath without knots", 0, true, false, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> block = polygonBlock({}, c.flags);
    if (!c.emptySubpath) block.resize(8 + 26);
    const auto path = read(block);
    EXPECT_EQ(path.drawable(), c.drawable);
    if (!path.drawable()) continue;
    engine::PathRasterizer raster(path, 6, 4);
    std::vector<float> row(6, 0.5f);
    raster.row(2, row.data());
    for (float v : row) EXPECT_FLOAT_EQ(v, c.coverage);
  }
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
    psdwriter::VectorMaskWriter w;
    w.subpath(4, open);
    const double knots[4][2] = {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}};
    for (int k = 0; k < 4; ++k) {
      const double x = knots[k][0], y = knots[k][1];
      const double beforeX = k == 0 ? -0.4 : x, afterX = k == 3 ? -0.4 : x;
      w.knot({beforeX, y}, {x, y}, {afterX, y}, open);
    }
    engine::PathRasterizer raster(read(w.take()), 10, 10);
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

// The shape layers of path-operations/ store their pixels; filling their
// outlines (several shapes joined by combine, subtract, intersect and
// exclude, glyph shapes of many subpaths) must give the same alpha.
TEST(VectorPath, ShapeOperationsMatchTheEditorsStoredShapes) {
  TESSAVANE_NEEDS_CORPUS();
  for (const char* name :
       {"combine", "combine-group", "exclude", "exclude-first", "exclude-group", "intersect-all", "intersect-first",
        "intersect-group", "subtract-all", "subtract-first", "subtract-group", "subtract-second"}) {
    SCOPED_TRACE(name);
    engine::MappedFile file(testsupport::corpusFile(std::string("path-operations/") + name + ".psd"));
    const engine::PsdSections s = engine::readPsdSections(file);
    const engine::LayerInfo info = engine::readLayerInfo(file, s);
    ASSERT_EQ(info.layers.size(), 1u);
    const engine::LayerRecord& l = info.layers[0];
    ASSERT_FALSE(l.vectorPath.empty());
    const auto w = static_cast<uint32_t>(l.rect.width()), h = static_cast<uint32_t>(l.rect.height());
    engine::ChannelRows alpha(file, *l.channel(engine::kTransparencyChannel), w, h, 8, false);
    engine::PathRasterizer raster(l.vectorPath, s.info.width, s.info.height);
    std::vector<uint8_t> stored(w);
    std::vector<float> drawn(s.info.width);
    double squared = 0;
    size_t samples = 0;
    for (int64_t y = std::max(0, l.rect.top); y < std::min<int64_t>(s.info.height, l.rect.bottom); ++y) {
      alpha.read(static_cast<uint32_t>(y - l.rect.top), stored.data());
      raster.row(y, drawn.data());
      for (int64_t x = std::max(0, l.rect.left); x < std::min<int64_t>(s.info.width, l.rect.right); ++x) {
        const double d = stored[static_cast<size_t>(x - l.rect.left)] - 255.0 * drawn[static_cast<size_t>(x)];
        squared += d * d;
        ++samples;
      }
    }
    // 40 to 52 dB: anti-aliasing differs a little at the edges.
    EXPECT_GE(10 * std::log10(255.0 * 255.0 * samples / std::max(squared, 1e-9)), 38.0);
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
