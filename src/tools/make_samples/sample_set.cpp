#include "tools/make_samples/sample_set.h"

#include "tools/make_samples/block_letters.h"
#include "tools/make_samples/canvas.h"
#include "tools/make_samples/cmyk_profile.h"

#include <cmath>

namespace make_samples {
namespace {

constexpr const char* kProductName = "TESSAVANE";

// Left edge that centres a block text on a canvas.
int centred(const char* text, int block, int width) { return (width - textWidth(text, block)) / 2; }

// An RGB layer of a whole-canvas painting, cut to the pixels it covers.
Layer layerFrom(const std::string& name, const Canvas& canvas, uint8_t opacity) {
  const std::vector<int> b = canvas.opaqueBounds();
  Layer layer;
  layer.name = name;
  layer.left = b[0];
  layer.top = b[1];
  layer.right = b[2];
  layer.bottom = b[3];
  layer.opacity = opacity;
  for (int16_t id : {int16_t{-1}, int16_t{0}, int16_t{1}, int16_t{2}}) {
    layer.channelIds.push_back(id);
    layer.channels.push_back(canvas.crop(id, b[0], b[1], b[2], b[3], 8));
  }
  return layer;
}

// A sunset over a hill with the product name: three layers and the merged
// picture made from them.
SampleDocument layeredRgb() {
  constexpr int kWidth = 320, kHeight = 200;
  Canvas background(kWidth, kHeight, 3);
  background.paint(rectangle(0, 0, kWidth, kHeight),
                   verticalGradient({0.10f, 0.18f, 0.45f}, {0.98f, 0.62f, 0.30f}, 0, 150));
  background.paint(disk(160.0f, 560.0f, 420.0f), flat({0.20f, 0.45f, 0.22f}));

  Canvas sun(kWidth, kHeight, 3);
  sun.paint(disk(232.0f, 118.0f, 34.0f), flat({1.0f, 0.86f, 0.25f}));

  Canvas title(kWidth, kHeight, 3);
  constexpr int kBlock = 4;
  title.paint(blockText(kProductName, kBlock, centred(kProductName, kBlock, kWidth), 24), flat({1.0f, 1.0f, 1.0f}));
  constexpr uint8_t kTitleOpacity = 217;  // 85 %

  // The merged picture is composited from the layers as stored.
  const Canvas bg8 = background.quantized(8);
  Canvas merged = bg8;
  merged.paintCanvas(sun.quantized(8), 1.0f);
  merged.paintCanvas(title.quantized(8), kTitleOpacity / 255.0f);

  PsdDocument d;
  d.width = kWidth;
  d.height = kHeight;
  d.mode = ColorMode::Rgb;
  for (int c = 0; c < 3; ++c) d.merged.push_back(merged.colorPlane(c, 8));

  Layer bottom;
  bottom.name = "Background";
  bottom.right = kWidth;
  bottom.bottom = kHeight;
  for (int16_t c = 0; c < 3; ++c) {
    bottom.channelIds.push_back(c);
    bottom.channels.push_back(bg8.colorPlane(c, 8));
  }
  d.layers.push_back(bottom);
  d.layers.push_back(layerFrom("Sun", sun, 255));
  d.layers.push_back(layerFrom("Title", title, kTitleOpacity));
  return {"Layers - RGB 8-bit.psd", d};
}

// A badge with a hole through it on a transparent background: one layer,
// and a merged picture whose fourth channel is its transparency.
SampleDocument transparentRgb() {
  constexpr int kWidth = 200, kHeight = 200;
  Canvas badge(kWidth, kHeight, 3);
  badge.paint(ring(100.0f, 90.0f, 84.0f, 36.0f), flat({0.93f, 0.42f, 0.13f}));
  badge.paint(ring(100.0f, 90.0f, 70.0f, 50.0f), flat({0.16f, 0.38f, 0.80f}), 0.6f);
  constexpr int kBlock = 3;
  const char* label = "ALPHA";
  badge.paint(blockText(label, kBlock, centred(label, kBlock, kWidth), 179), flat({0.10f, 0.10f, 0.10f}));
  const Canvas stored = badge.quantized(8);

  PsdDocument d;
  d.width = kWidth;
  d.height = kHeight;
  d.mode = ColorMode::Rgb;
  d.mergedTransparency = true;
  for (int c = 0; c < 3; ++c) d.merged.push_back(stored.colorPlaneOverWhite(c, 8));
  d.merged.push_back(stored.alphaPlane(8));
  d.layers.push_back(layerFrom("Badge", stored, 255));
  return {"Transparency - RGB 8-bit.psd", d};
}

// Smooth colour ramps that 8 bits would show as steps; a flat document.
SampleDocument deepRgb() {
  constexpr int kWidth = 192, kHeight = 128;
  Canvas picture(kWidth, kHeight, 3);
  picture.paint(rectangle(0, 0, kWidth, kHeight), [](int x, int y) {
    const float u = x / float(kWidth - 1), v = y / float(kHeight - 1);
    return Color{0.15f + 0.7f * u, 0.25f + 0.5f * v, 0.85f - 0.6f * u * v};
  });
  constexpr int kBlock = 3;
  const char* label = "16-BIT";
  picture.paint(blockText(label, kBlock, centred(label, kBlock, kWidth), 12), flat({1.0f, 1.0f, 1.0f}), 0.9f);
  picture.paint(blockText(kProductName, 2, centred(kProductName, 2, kWidth), kHeight - 26), flat({0.05f, 0.05f, 0.1f}));

  PsdDocument d;
  d.width = kWidth;
  d.height = kHeight;
  d.depth = 16;
  d.mode = ColorMode::Rgb;
  d.compression = Compression::Raw;
  for (int c = 0; c < 3; ++c) d.merged.push_back(picture.colorPlane(c, 16));
  return {"Smooth ramps - RGB 16-bit.psd", d};
}

// A grey glow behind dark block letters; one channel, no layers.
SampleDocument grayscale() {
  constexpr int kWidth = 240, kHeight = 160;
  Canvas picture(kWidth, kHeight, 1);
  picture.paint(rectangle(0, 0, kWidth, kHeight), [](int x, int y) {
    const float d = std::hypot(x - kWidth / 2.0f, y - kHeight / 2.0f) / std::hypot(kWidth / 2.0f, kHeight / 2.0f);
    return Color{0.95f - 0.75f * d};
  });
  constexpr int kBlock = 4;
  picture.paint(blockText(kProductName, kBlock, centred(kProductName, kBlock, kWidth), 50), flat({0.08f}));
  const char* label = "GRAY";
  picture.paint(blockText(label, 3, centred(label, 3, kWidth), 100), flat({0.3f}));

  PsdDocument d;
  d.width = kWidth;
  d.height = kHeight;
  d.mode = ColorMode::Grayscale;
  d.merged.push_back(picture.colorPlane(0, 8));
  return {"Grayscale 8-bit.psd", d};
}

// Three overlapping ink discs, a black ramp and the name, in CMYK with an
// embedded profile of our own.
SampleDocument cmyk() {
  constexpr int kWidth = 240, kHeight = 160;
  // Inks add up where the discs overlap, as on paper.
  const Coverage discs[3] = {disk(96.0f, 58.0f, 40.0f), disk(144.0f, 58.0f, 40.0f), disk(120.0f, 96.0f, 40.0f)};
  Canvas amounts(kWidth, kHeight, 4);  // ink amounts, 0 = paper
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      Color c(4, 0.0f);
      for (int k = 0; k < 3; ++k) c[k] = discs[k](x, y);
      if (y >= 140) c[3] = x / float(kWidth - 1);  // the black ramp along the bottom
      if (textCovers("CMYK", 2, x - 8, y - 8)) c[3] = 1.0f;
      amounts.set(x, y, c, 1.0f);
    }
  }
  PsdDocument d;
  d.width = kWidth;
  d.height = kHeight;
  d.mode = ColorMode::Cmyk;
  for (int c = 0; c < 4; ++c) {
    Plane plane = amounts.colorPlane(c, 8);
    for (uint16_t& v : plane) v = static_cast<uint16_t>(255 - v);  // stored as 255 = no ink
    d.merged.push_back(std::move(plane));
  }
  d.iccProfile = makeCmykProfile();
  return {"Print colours - CMYK with profile.psd", d};
}

}  // namespace

std::vector<SampleDocument> sampleDocuments() {
  std::vector<SampleDocument> out;
  out.push_back(layeredRgb());
  out.push_back(transparentRgb());
  out.push_back(deepRgb());
  out.push_back(grayscale());
  out.push_back(cmyk());
  return out;
}

}  // namespace make_samples
