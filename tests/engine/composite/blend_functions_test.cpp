// The blend formulas on sample values worked out by hand from the editor's
// definitions, and the compositing of alphas around them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/composite/blend/blend_functions.h"
#include "engine/psd/blend_mode.h"

namespace {

using engine::BlendMode;

struct ChannelCase {
  BlendMode mode;
  float b, s, expected;
};

TEST(BlendChannel, SeparableModesOnSampleValues) {
  const ChannelCase cases[] = {
      {BlendMode::Darken, 0.25f, 0.75f, 0.25f},
      {BlendMode::Darken, 0.8f, 0.4f, 0.4f},
      {BlendMode::Multiply, 0.25f, 0.75f, 0.1875f},
      {BlendMode::Multiply, 0.8f, 0.4f, 0.32f},
      {BlendMode::ColorBurn, 0.25f, 0.75f, 0.0f},
      {BlendMode::ColorBurn, 0.8f, 0.4f, 0.5f},
      {BlendMode::ColorBurn, 1.0f, 0.0f, 1.0f},
      {BlendMode::ColorBurn, 0.5f, 0.0f, 0.0f},
      {BlendMode::LinearBurn, 0.25f, 0.75f, 0.0f},
      {BlendMode::LinearBurn, 0.8f, 0.4f, 0.2f},
      {BlendMode::Lighten, 0.25f, 0.75f, 0.75f},
      {BlendMode::Lighten, 0.8f, 0.4f, 0.8f},
      {BlendMode::Screen, 0.25f, 0.75f, 0.8125f},
      {BlendMode::Screen, 0.8f, 0.4f, 0.88f},
      {BlendMode::ColorDodge, 0.25f, 0.75f, 1.0f},
      {BlendMode::ColorDodge, 0.2f, 0.5f, 0.4f},
      {BlendMode::ColorDodge, 0.0f, 1.0f, 0.0f},
      {BlendMode::LinearDodge, 0.25f, 0.5f, 0.75f},
      {BlendMode::LinearDodge, 0.8f, 0.4f, 1.0f},
      {BlendMode::Overlay, 0.25f, 0.75f, 0.375f},
      {BlendMode::Overlay, 0.8f, 0.4f, 0.76f},
      {BlendMode::SoftLight, 0.25f, 0.75f, 0.375f},
      {BlendMode::SoftLight, 0.8f, 0.4f, 0.768f},
      {BlendMode::HardLight, 0.25f, 0.75f, 0.625f},
      {BlendMode::HardLight, 0.8f, 0.4f, 0.64f},
      {BlendMode::VividLight, 0.25f, 0.75f, 0.5f},
      {BlendMode::VividLight, 0.8f, 0.4f, 0.75f},
      {BlendMode::LinearLight, 0.25f, 0.75f, 0.75f},
      {BlendMode::LinearLight, 0.8f, 0.4f, 0.6f},
      {BlendMode::LinearLight, 0.1f, 0.1f, 0.0f},
      {BlendMode::PinLight, 0.25f, 0.75f, 0.5f},
      {BlendMode::PinLight, 0.8f, 0.4f, 0.8f},
      {BlendMode::PinLight, 0.9f, 0.2f, 0.4f},
      // Hard mix turns on only past b + s = 1 (a sum of exactly 1 stays
      // off, so black stays black under white), but white stays white
      // under black.
      {BlendMode::HardMix, 0.25f, 0.8f, 1.0f},
      {BlendMode::HardMix, 0.25f, 0.7f, 0.0f},
      {BlendMode::HardMix, 0.25f, 0.75f, 0.0f},
      {BlendMode::HardMix, 0.0f, 1.0f, 0.0f},
      {BlendMode::HardMix, 1.0f, 0.0f, 1.0f},
      {BlendMode::Difference, 0.25f, 0.75f, 0.5f},
      {BlendMode::Difference, 0.8f, 0.4f, 0.4f},
      {BlendMode::Exclusion, 0.25f, 0.75f, 0.625f},
      {BlendMode::Exclusion, 0.8f, 0.4f, 0.56f},
      {BlendMode::Subtract, 0.25f, 0.75f, 0.0f},
      {BlendMode::Subtract, 0.8f, 0.4f, 0.4f},
      {BlendMode::Divide, 0.25f, 0.75f, 1.0f / 3},
      {BlendMode::Divide, 0.8f, 0.4f, 1.0f},
      {BlendMode::Divide, 0.3f, 0.0f, 1.0f},
      {BlendMode::Divide, 0.0f, 0.0f, 0.0f},
      {BlendMode::Normal, 0.8f, 0.4f, 0.4f},
      // Vivid light looks at the source first: none burns to 0 even on
      // white, a full one dodges to 1 even on black.
      {BlendMode::VividLight, 1.0f, 0.0f, 0.0f},
      {BlendMode::VividLight, 0.0f, 1.0f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(engine::blendModeName(c.mode)) + " b=" + std::to_string(c.b) +
                 " s=" + std::to_string(c.s));
    EXPECT_NEAR(engine::blendChannel(c.mode, c.b, c.s), c.expected, 1e-5);
  }
}

TEST(BlendPixels, HardMixWeighsTheSourceByTheLayersOpacityNotItsPixelsTransparency) {
  // Backdrop 0.6 under a source (0.5, 0.9, 0.3) of half alpha: from the
  // pixel's own transparency the threshold sees the whole source (b + s:
  // on, on, off) and the alpha only mixes the result in (rgb-blend-modes'
  // duck edges); from a half layer opacity it sees half the source
  // (b + s / 2: off, on, off; hard-mix.psd).
  const engine::BlendTarget rgb;
  const float src[4] = {0.5f, 0.9f, 0.3f, 0.5f};
  float edge[4] = {0.6f, 0.6f, 0.6f, 1};
  engine::blendPixels(BlendMode::HardMix, edge, src, 1, rgb, 0, 0, 1.0f);
  EXPECT_NEAR(edge[0], 0.8f, 1e-6);
  EXPECT_NEAR(edge[1], 0.8f, 1e-6);
  EXPECT_NEAR(edge[2], 0.3f, 1e-6);
  float faded[4] = {0.6f, 0.6f, 0.6f, 1};
  engine::blendPixels(BlendMode::HardMix, faded, src, 1, rgb, 0, 0, 0.5f);
  EXPECT_NEAR(faded[0], 0.3f, 1e-6);
  EXPECT_NEAR(faded[1], 0.8f, 1e-6);
  EXPECT_NEAR(faded[2], 0.3f, 1e-6);
}

struct ColorCase {
  BlendMode mode;
  float b[3], s[3], expected[3];
};

TEST(BlendColor, NonSeparableModesKeepTheRightComponents) {
  const float l = 0.3f * 0.8f + 0.59f * 0.4f + 0.11f * 0.2f;
  const float l2 = 0.3f * 0.5f + 0.59f * 0.3f + 0.11f * 0.2f;
  const ColorCase cases[] = {
      // Red's hue and saturation at mid-gray's luminosity, clipped into range.
      {BlendMode::Luminosity, {1, 0, 0}, {0.5f, 0.5f, 0.5f}, {1, 0.2f / 0.7f, 0.2f / 0.7f}},
      {BlendMode::Color, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, {1, 0.2f / 0.7f, 0.2f / 0.7f}},
      // A gray source has no hue or saturation to give.
      {BlendMode::Hue, {0.8f, 0.4f, 0.2f}, {0.5f, 0.5f, 0.5f}, {l, l, l}},
      {BlendMode::Saturation, {0.8f, 0.4f, 0.2f}, {0.5f, 0.5f, 0.5f}, {l, l, l}},
      // Hue of blue with the backdrop's saturation (0.3) and luminosity.
      {BlendMode::Hue, {0.5f, 0.3f, 0.2f}, {0, 0, 1}, {l2 - 0.033f, l2 - 0.033f, l2 + 0.267f}},
      {BlendMode::DarkerColor, {1, 0, 0}, {0, 0, 1}, {0, 0, 1}},
      {BlendMode::LighterColor, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(engine::blendModeName(c.mode));
    float out[3];
    engine::blendColor(c.mode, c.b, c.s, out);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-4) << "component " << i;
  }
}

TEST(BlendPixels, AlphaWeighsBackdropSourceAndBlend) {
  const engine::BlendTarget rgb;
  // Half red over half blue: a third of each alone, a third normal (red).
  float dst[4] = {0, 0, 1, 0.5f};
  const float src[4] = {1, 0, 0, 0.5f};
  engine::blendPixels(BlendMode::Normal, dst, src, 1, rgb, 0, 0);
  EXPECT_NEAR(dst[0], 2.0f / 3, 1e-5);
  EXPECT_NEAR(dst[2], 1.0f / 3, 1e-5);
  EXPECT_NEAR(dst[3], 0.75f, 1e-5);

  // A mode only acts where both have pixels: onto nothing, the source.
  float empty[4] = {0.3f, 0.3f, 0.3f, 0};
  const float gray[4] = {0.5f, 0.5f, 0.5f, 1};
  engine::blendPixels(BlendMode::Multiply, empty, gray, 1, rgb, 0, 0);
  EXPECT_FLOAT_EQ(empty[0], 0.5f);
  EXPECT_FLOAT_EQ(empty[3], 1.0f);

  // Opaque over opaque: the blend itself; a transparent source: no change.
  float opaque[4] = {0.5f, 0.8f, 1, 1};
  engine::blendPixels(BlendMode::Multiply, opaque, gray, 1, rgb, 0, 0);
  EXPECT_FLOAT_EQ(opaque[0], 0.25f);
  EXPECT_FLOAT_EQ(opaque[1], 0.4f);
  const float none[4] = {1, 1, 1, 0};
  engine::blendPixels(BlendMode::Screen, opaque, none, 1, rgb, 0, 0);
  EXPECT_FLOAT_EQ(opaque[0], 0.25f);
}

TEST(BlendPixels, DissolveShowsWholePixelsWithTheAlphaAsChance) {
  const engine::BlendTarget gray{1, false};
  std::vector<float> dst(2 * 4000), src(2 * 4000);
  for (size_t i = 0; i < 4000; ++i) {
    dst[2 * i] = 0, dst[2 * i + 1] = 1;
    src[2 * i] = 1, src[2 * i + 1] = 0.3f;
  }
  engine::blendPixels(BlendMode::Dissolve, dst.data(), src.data(), 4000, gray, 0, 7);
  int shown = 0;
  for (size_t i = 0; i < 4000; ++i) {
    ASSERT_TRUE(dst[2 * i] == 0 || dst[2 * i] == 1) << "pixel " << i << " is " << dst[2 * i];
    shown += dst[2 * i] == 1;
  }
  EXPECT_NEAR(shown / 4000.0, 0.3, 0.05);
}

}  // namespace
