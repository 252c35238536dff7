// Pattern fill layers: the document's pattern tiled over the canvas from
// the fill's phase, at its scale, shaped by the layer's mask.
#include <gtest/gtest.h>
#include "support/corpus.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/composite/composite_fixture.h"
#include "engine/composite/layer_composite.h"
#include "engine/io/mapped_file.h"
#include "engine/psd/merged_image.h"
#include "engine/psd/psd_sections.h"
#include "psd_writer/layer_effects.h"

namespace compositetest {
namespace {

using namespace psdwriter;  // the documents are built with the project's writer

void expectPixel(const Pixels& p, uint32_t x, uint32_t y, const std::vector<int>& expected) {
  for (size_t c = 0; c < expected.size(); ++c)
    EXPECT_NEAR(p.at(x, y)[c], expected[c], 1) << "pixel " << x << "," << y << " channel " << c;
}

// A 6x4 document: a blue background, a pattern fill above it (no pixels of
// its own), and the 2x2 pattern "tile" (red, green / blue, white).
LayeredPsd patternOverBlue(Layer fill) {
  LayeredPsd doc;
  doc.width = 6;
  doc.height = 4;
  Layer bg = doc.solid({0, 0, 4, 6}, {0, 0, 255});
  bg.alpha = false;
  bg.channels.pop_back();
  doc.layers.push_back(bg);
  doc.layers.push_back(std::move(fill));
  doc.globalBlocks = patternBlock("tile", 2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
  return doc;
}

Layer patternFill(const std::vector<uint8_t>& settings) {
  Layer l;
  l.name = "Pattern";
  l.alpha = false;
  l.blocks.push_back({"PtFl", settings});
  return l;
}

TEST(PatternFill, TilesThePatternFromItsPhaseAtItsScale) {
  const std::vector<int> red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
  struct Case {
    const char* name;
    double scale, phaseX, phaseY;
    std::vector<std::pair<std::pair<uint32_t, uint32_t>, std::vector<int>>> pixels;
  } const cases[] = {
      {"from the canvas corner", 100, 0, 0, {{{0, 0}, red}, {{1, 0}, green}, {{0, 1}, blue}, {{5, 3}, white}}},
      {"moved by its phase", 100, 1, 0, {{{0, 0}, green}, {{1, 0}, red}, {{1, 1}, blue}, {{4, 3}, white}}},
      // At 200% each texel covers two pixels, blended linearly between.
      {"scaled", 200, 0, 0, {{{0, 0}, red}, {{1, 0}, {128, 128, 0}}, {{2, 0}, green}, {{2, 2}, white}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Pixels p = composite(patternOverBlue(patternFill(patternFillSettings("tile", c.scale, c.phaseX, c.phaseY))));
    for (const auto& [at, color] : c.pixels) expectPixel(p, at.first, at.second, color);
    EXPECT_TRUE(p.warnings.empty()) << p.warnings.front();
  }
}

TEST(PatternFill, IsShapedByItsMaskAndOpacity) {
  Layer fill = patternFill(patternFillSettings("tile"));
  fill.opacity = 128;
  Mask m;
  m.rect = {0, 0, 4, 3};  // shows columns 0..2
  m.samples.assign(12, 255);
  fill.masks.push_back(m);
  const Pixels p = composite(patternOverBlue(fill));
  expectPixel(p, 0, 0, {128, 0, 127});  // half red over blue
  expectPixel(p, 1, 1, {128, 128, 255});
  expectPixel(p, 3, 0, {0, 0, 255});
  expectPixel(p, 5, 2, {0, 0, 255});
}

TEST(PatternFill, WithoutItsPatternIsReportedAndLeftOut) {
  const Pixels p = composite(patternOverBlue(patternFill(patternFillSettings("not in the document"))));
  expectPixel(p, 0, 0, {0, 0, 255});
  expectPixel(p, 3, 2, {0, 0, 255});
  EXPECT_EQ(p.warnings, std::vector<std::string>{
                            "pattern fill layer 'Pattern' is not rendered: the document does not hold its pattern"});
}

// The corpus holds the same pattern fill twice: saved without a real merged
// image (layers-minimal) and with one (layers). The first, composited from
// its settings, must look like the second's stored image.
TEST(PatternFill, MatchesTheEditorsImageOfTheSameFill) {
  TESSAVANE_NEEDS_CORPUS();
  engine::MappedFile bare(testsupport::corpusFile("layers-minimal/pattern-fill.psd"));
  engine::MappedFile stored(testsupport::corpusFile("layers/pattern-fill.psd"));
  const engine::PsdSections bareSections = engine::readPsdSections(bare);
  const engine::PsdSections storedSections = engine::readPsdSections(stored);
  ASSERT_EQ(bareSections.info.hasRealMergedData, false);
  const std::vector<uint16_t> rgb{0, 1, 2};
  auto composite = engine::openLayerComposite(bare, bareSections, rgb);
  auto merged = engine::openMergedImage(stored, storedSections, rgb);
  EXPECT_TRUE(engine::compositeWarnings(*composite).empty());
  std::vector<uint8_t> a(merged->format().rowBytes()), b(a.size());
  double squared = 0;
  for (uint32_t y = 0; y < merged->format().height; ++y) {
    merged->readRow(a.data());
    composite->readRow(b.data());
    for (size_t i = 0; i < a.size(); ++i) squared += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  }
  const double mse = squared / (double(a.size()) * merged->format().height);
  EXPECT_TRUE(mse == 0 || 10 * std::log10(255.0 * 255.0 / mse) >= 40) << "mean squared error " << mse;
}

}  // namespace
}  // namespace compositetest
