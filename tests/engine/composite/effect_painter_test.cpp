// The effect painter on its own: it sees a layer only through the shape
// rows it asks for, and asks for each row once, in order, band after band.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/composite/canvas_spec.h"
#include "engine/composite/effects/effect_painter.h"
#include "engine/composite/plan/layer_tree.h"
#include "engine/composite/plan/render_plan.h"
#include "engine/composite/shape_source.h"
#include "engine/psd/layer_records.h"

namespace {

// A square shape, recording the rows asked for.
class SquareShape final : public engine::ShapeSource {
 public:
  explicit SquareShape(const engine::LayerRect& square) : square_(square) {}

  void shapeRow(const engine::LayerRecord&, int64_t y, int64_t x0, int64_t x1, float* out,
                float* transparency) override {
    asked.push_back(y);
    for (int64_t x = x0; x < x1; ++x) {
      const bool inside = y >= square_.top && y < square_.bottom && x >= square_.left && x < square_.right;
      out[x - x0] = inside ? 1.0f : 0.0f;
      if (transparency) transparency[x - x0] = out[x - x0];
    }
  }

  std::vector<int64_t> asked;

 private:
  engine::LayerRect square_;
};

TEST(EffectPainter, StrokesTheShapeItIsGivenAskingForEachRowOnce) {
  engine::LayerInfo info;
  engine::LayerRecord layer;
  layer.rect = {10, 10, 20, 20};  // rows and columns 10..19
  engine::LayerEffect stroke;
  stroke.kind = engine::LayerEffect::Kind::Stroke;
  stroke.position = engine::LayerEffect::Position::Outside;
  stroke.size = 3;
  stroke.paint.kind = engine::Adjustment::Kind::SolidColor;
  stroke.paint.color = {255, 0, 0, 0};
  layer.effects.present = true;
  layer.effects.effects = {stroke};
  info.layers.push_back(layer);
  engine::CanvasSpec canvas;
  canvas.width = canvas.height = 32;
  const engine::LayerNode tree = engine::buildLayerTree(info);
  const engine::RenderPlan plan = engine::makeRenderPlan(info, tree, canvas);
  ASSERT_TRUE(plan.layers[0].drawsEffects());

  SquareShape shape(layer.rect);
  engine::EffectPainter painter(info, plan, canvas, shape);
  constexpr uint32_t kBand = 8;
  std::vector<float> image(size_t{canvas.width} * canvas.height * 4, 0.0f);
  for (uint32_t y0 = 0; y0 < canvas.height; y0 += kBand) {
    painter.startBand(y0, y0 + kBand);
    painter.joinStrokes(info.layers[0], image.data() + size_t{y0} * canvas.width * 4);
    painter.finishAbove(y0 + kBand);
  }

  // Each row once, top to bottom, from the first band's margin above the
  // canvas to the last band's below it: at least the stroke's 3 pixels,
  // and not much more.
  ASSERT_FALSE(shape.asked.empty());
  for (size_t i = 1; i < shape.asked.size(); ++i) EXPECT_EQ(shape.asked[i], shape.asked[i - 1] + 1);
  EXPECT_LE(shape.asked.front(), -3);
  EXPECT_GE(shape.asked.front(), -8);
  EXPECT_GE(shape.asked.back(), 31 + 3);
  EXPECT_LE(shape.asked.back(), 31 + 8);

  const auto alpha = [&](uint32_t x, uint32_t y) { return image[(size_t{y} * canvas.width + x) * 4 + 3]; };
  const auto red = [&](uint32_t x, uint32_t y) { return image[(size_t{y} * canvas.width + x) * 4]; };
  struct Probe {
    uint32_t x, y;
    float alpha;
  };
  const Probe probes[] = {
      {8, 15, 1},  {7, 15, 1},  {21, 15, 1}, {15, 7, 1}, {15, 22, 1},  // within 3 pixels of the square
      {5, 15, 0},  {26, 15, 0}, {15, 3, 0},                            // beyond the stroke
      {15, 15, 0}, {10, 10, 0},                                        // the shape itself: not painted over
  };
  for (const Probe& p : probes) {
    EXPECT_NEAR(alpha(p.x, p.y), p.alpha, 1e-6) << "pixel " << p.x << "," << p.y;
    if (p.alpha > 0) {
      EXPECT_NEAR(red(p.x, p.y), 1.0f, 1e-6) << "pixel " << p.x << "," << p.y;
    }
  }
}

}  // namespace
