// Clipping groups whose base takes its shape from elsewhere than its own
// pixels: a vector mask, a shape drawn from its outline, a group holding a
// clipping stack. Each must clip exactly like a pixel layer of that shape.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/composite/composite_fixture.h"
#include "psd_writer/layer_effects.h"
#include "psd_writer/vector_mask.h"

namespace compositetest {
namespace {

using namespace psdwriter;  // the documents are built with the project's writer

// 8 x 100: two bands of rows. Two squares, one in each band.
constexpr uint32_t kWidth = 8, kHeight = 100;
constexpr Rect kAll{0, 0, int32_t(kHeight), int32_t(kWidth)};
constexpr Rect kTopSquare{10, 0, 20, 4}, kBottomSquare{70, 4, 80, 8};

LayeredPsd blueCanvas() {
  LayeredPsd doc;
  doc.width = kWidth;
  doc.height = kHeight;
  Layer bg = doc.solid(kAll, {0, 0, 255});
  bg.alpha = false;
  bg.channels.pop_back();
  bg.name = "Background";
  doc.layers.push_back(bg);
  return doc;
}

// A vector mask of both squares, as two subpaths.
std::vector<uint8_t> twoSquares() {
  VectorMaskWriter w;
  w.fillRule();
  for (const Rect& r : {kTopSquare, kBottomSquare}) {
    const double t = double(r.top) / kHeight, b = double(r.bottom) / kHeight;
    const double l = double(r.left) / kWidth, rt = double(r.right) / kWidth;
    w.subpath(4);
    w.corner({l, t});
    w.corner({rt, t});
    w.corner({rt, b});
    w.corner({l, b});
  }
  return w.take();
}

// A gray layer over the whole canvas with transparency only outside both squares.
Layer squaresAsPixels(const LayeredPsd& doc) {
  Layer l = doc.solid(kAll, {128, 128, 128});
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      const auto inside = [&](const Rect& r) {
        return int32_t(y) >= r.top && int32_t(y) < r.bottom && int32_t(x) >= r.left && int32_t(x) < r.right;
      };
      l.channels[3][y * kWidth + x] = inside(kTopSquare) || inside(kBottomSquare) ? 255 : 0;
    }
  return l;
}

Layer redClipped(const LayeredPsd& doc) {
  Layer red = doc.solid(kAll, {255, 0, 0});
  red.name = "Red";
  red.clipped = true;
  return red;
}

void expectSame(const Pixels& got, const Pixels& want) {
  ASSERT_EQ(got.samples.size(), want.samples.size());
  int shown = 0;
  for (uint32_t y = 0; y < got.height; ++y)
    for (uint32_t x = 0; x < got.width; ++x)
      for (unsigned c = 0; c < got.channels; ++c)
        if (std::abs(int(got.at(x, y)[c]) - int(want.at(x, y)[c])) > 1 && shown++ < 8)
          ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": " << got.at(x, y)[c] << " instead of "
                        << want.at(x, y)[c];
}

Pixels reference(const std::string& redBlend = "norm", uint8_t fill = 255) {
  LayeredPsd doc = blueCanvas();
  Layer base = squaresAsPixels(doc);
  base.fillOpacity = fill;
  doc.layers.push_back(base);
  Layer red = redClipped(doc);
  red.blendKey = redBlend;
  doc.layers.push_back(red);
  return composite(doc);
}

TEST(Clipping, ABaseShapedByItsVectorMaskClipsLikeItsPixels) {
  LayeredPsd doc = blueCanvas();
  Layer base = doc.solid(kAll, {128, 128, 128});
  base.blocks.push_back({"vmsk", twoSquares()});
  doc.layers.push_back(base);
  doc.layers.push_back(redClipped(doc));
  expectSame(composite(doc), reference());
}

TEST(Clipping, AShapeDrawnFromItsOutlineClipsLikeItsPixels) {
  LayeredPsd doc = blueCanvas();
  Layer shape;
  shape.name = "Shape";
  shape.alpha = false;
  shape.blocks.push_back({"SoCo", solidColorSettings(128, 128, 128)});
  shape.blocks.push_back({"vmsk", twoSquares()});
  doc.layers.push_back(shape);
  doc.layers.push_back(redClipped(doc));
  expectSame(composite(doc), reference());
}

TEST(Clipping, ALowerClippedStackGivesTheShape) {
  // The squares clipped to a gray layer over the canvas, all in a group,
  // and the red layer clipped to the group.
  for (const char* blend : {"pass", "norm"}) {
    SCOPED_TRACE(blend);
    LayeredPsd doc = blueCanvas();
    Layer start;
    start.kind = Layer::Kind::GroupStart;
    doc.layers.push_back(start);
    Layer under = doc.solid(kAll, {128, 128, 128});
    under.blocks.push_back({"vmsk", twoSquares()});
    doc.layers.push_back(under);
    Layer over = doc.solid(kAll, {128, 128, 128});
    over.clipped = true;
    doc.layers.push_back(over);
    Layer end;
    end.kind = Layer::Kind::GroupEnd;
    end.groupBlendKey = blend;
    doc.layers.push_back(end);
    doc.layers.push_back(redClipped(doc));
    expectSame(composite(doc), reference());
  }
}

TEST(Clipping, BlendModesAndFillOverAShapeFromAVectorMask) {
  for (const char* blend : {"scrn", "mul ", "over", "diff", "lum "}) {
    for (int fill : {255, 0}) {
      SCOPED_TRACE(std::string(blend) + " fill " + std::to_string(fill));
      LayeredPsd doc = blueCanvas();
      Layer base = doc.solid(kAll, {128, 128, 128});
      base.blocks.push_back({"vmsk", twoSquares()});
      base.fillOpacity = fill;
      doc.layers.push_back(base);
      Layer red = redClipped(doc);
      red.blendKey = blend;
      doc.layers.push_back(red);
      expectSame(composite(doc), reference(blend, uint8_t(fill)));
    }
  }
}

TEST(Clipping, APassThroughGroupOfBlendedLayersAsBase) {
  // A screen layer keeps the group passing through (renderClipGroupInline).
  for (const char* blend : {"norm", "scrn"}) {
    SCOPED_TRACE(blend);
    LayeredPsd doc = blueCanvas();
    Layer start;
    start.kind = Layer::Kind::GroupStart;
    doc.layers.push_back(start);
    Layer under = doc.solid(kAll, {128, 128, 128});
    under.blocks.push_back({"vmsk", twoSquares()});
    doc.layers.push_back(under);
    Layer over = doc.solid(kAll, {0, 0, 0});
    over.clipped = true;
    over.blendKey = "scrn";
    doc.layers.push_back(over);
    Layer end;
    end.kind = Layer::Kind::GroupEnd;
    doc.layers.push_back(end);
    Layer red = redClipped(doc);
    red.blendKey = blend;
    doc.layers.push_back(red);
    expectSame(composite(doc), reference(blend));
  }
}

TEST(Clipping, AShapeWithEffectsAsBase) {
  LayeredPsd doc = blueCanvas();
  Layer shape;
  shape.name = "Shape";
  shape.alpha = false;
  shape.blocks.push_back({"SoCo", solidColorSettings(128, 128, 128)});
  shape.blocks.push_back({"vmsk", twoSquares()});
  shape.effectsBlock = effectsBlock({object("SoFi", "SoFi", effectBasics(true, 0, 0, 255, 0))});
  doc.layers.push_back(shape);
  doc.layers.push_back(redClipped(doc));
  expectSame(composite(doc), reference());
}

TEST(Clipping, AnAdjustmentShapedByItsVectorMaskAdjustsAndClipsWithinIt) {
  // An invert layer whose only mask is a vector mask (no mask channel or
  // mask record, as the editor saves an adjustment's vector mask), and a
  // red layer clipped to it: inverted blue (yellow) and red only inside
  // the squares.
  for (const bool clipped : {false, true}) {
    SCOPED_TRACE(clipped ? "with a clipped layer" : "alone");
    LayeredPsd doc = blueCanvas();
    Layer invert;
    invert.name = "Invert";
    invert.alpha = false;
    invert.blocks.push_back({"nvrt", {}});
    invert.blocks.push_back({"vmsk", twoSquares()});
    doc.layers.push_back(invert);
    if (clipped) doc.layers.push_back(redClipped(doc));
    const Pixels p = composite(doc);
    const std::vector<int> inside = clipped ? std::vector<int>{255, 0, 0} : std::vector<int>{255, 255, 0};
    for (const auto& [x, y] : {std::pair{1u, 15u}, std::pair{6u, 75u}})
      for (unsigned c = 0; c < 3; ++c) EXPECT_NEAR(p.at(x, y)[c], inside[c], 1) << x << "," << y;
    for (const auto& [x, y] : {std::pair{6u, 15u}, std::pair{1u, 75u}, std::pair{3u, 40u}})
      for (unsigned c = 0; c < 3; ++c) EXPECT_NEAR(p.at(x, y)[c], (c == 2 ? 255 : 0), 1) << x << "," << y;
  }
}

TEST(Clipping, AnAdjustmentClippedToAPassThroughGroupOfBlendedLayers) {
  // The group keeps passing through (a screen layer in it); the invert
  // layer clipped to it changes what shows through the group's shape.
  LayeredPsd doc = blueCanvas();
  Layer start;
  start.kind = Layer::Kind::GroupStart;
  doc.layers.push_back(start);
  Layer squares = squaresAsPixels(doc);
  for (unsigned c = 0; c < 3; ++c) squares.channels[c].assign(kWidth * kHeight, 200);
  doc.layers.push_back(squares);
  Layer screen = doc.solid(kAll, {0, 0, 0});
  screen.blendKey = "scrn";
  screen.clipped = true;
  doc.layers.push_back(screen);
  Layer end;
  end.kind = Layer::Kind::GroupEnd;
  doc.layers.push_back(end);
  Layer invert;
  invert.name = "Invert";
  invert.alpha = false;
  invert.clipped = true;
  invert.blocks.push_back({"nvrt", {}});
  doc.layers.push_back(invert);
  const Pixels p = composite(doc);
  for (unsigned c = 0; c < 3; ++c) {
    EXPECT_NEAR(p.at(1, 15)[c], 55, 1);
    EXPECT_NEAR(p.at(6, 75)[c], 55, 1);
    EXPECT_NEAR(p.at(3, 40)[c], c == 2 ? 255 : 0, 1);
  }
}

TEST(Clipping, LayersClippedToAGroupWithABlendModeBlendWithIt) {
  // A group is isolated in any mode but pass-through: its clipped layers
  // join its content, and the whole blends with the group's mode. Red
  // clipped to a multiplying group multiplies blue to black; a screening
  // group gives magenta.
  const struct {
    const char* blend;
    std::vector<int> inside;
  } cases[] = {{"mul ", {0, 0, 0}}, {"scrn", {255, 0, 255}}, {"norm", {255, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blend);
    LayeredPsd doc = blueCanvas();
    Layer start;
    start.kind = Layer::Kind::GroupStart;
    doc.layers.push_back(start);
    doc.layers.push_back(squaresAsPixels(doc));
    Layer end;
    end.kind = Layer::Kind::GroupEnd;
    end.groupBlendKey = c.blend;
    doc.layers.push_back(end);
    doc.layers.push_back(redClipped(doc));
    const Pixels p = composite(doc);
    for (unsigned k = 0; k < 3; ++k) {
      EXPECT_NEAR(p.at(1, 15)[k], c.inside[k], 1);
      EXPECT_NEAR(p.at(6, 75)[k], c.inside[k], 1);
      EXPECT_NEAR(p.at(3, 40)[k], k == 2 ? 255 : 0, 1);
    }
  }
}

TEST(Clipping, AFillWithASoftVectorMaskClipsThroughTheSoftenedOutline) {
  // A green fill whose stored pixels follow its outline (the left half)
  // sharply, its vector mask at half density: the editor shows the fill at
  // half strength over the right half too, and so the red layer clipped to
  // it.
  LayeredPsd doc = blueCanvas();
  Layer fill = doc.solid({0, 0, int32_t(kHeight), 4}, {0, 255, 0});
  fill.name = "Fill";
  fill.blocks.push_back({"SoCo", solidColorSettings(0, 255, 0)});
  fill.blocks.push_back({"vmsk", vectorMask({{0, 0}, {0.5, 0}, {0.5, 1}, {0, 1}})});
  Mask m;
  m.rect = {0, 0, int32_t(kHeight), 4};
  m.samples.assign(size_t{kHeight} * 4, 255);
  m.fromVector = true;
  m.vectorDensity = 128;
  fill.masks.push_back(m);
  doc.layers.push_back(fill);
  doc.layers.push_back(redClipped(doc));
  const Pixels p = composite(doc);
  const std::vector<int> full{255, 0, 0}, half{128, 0, 127};
  for (const uint32_t y : {5u, 90u}) {
    for (unsigned c = 0; c < 3; ++c) {
      EXPECT_NEAR(p.at(1, y)[c], full[c], 1) << "row " << y;
      EXPECT_NEAR(p.at(6, y)[c], half[c], 1) << "row " << y;
    }
  }
}

}  // namespace
}  // namespace compositetest
