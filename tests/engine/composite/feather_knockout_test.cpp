// Feathered masks and knockout: the blur of a mask by its feather radius
// (with the mask's default colour beyond its rect), a fill layer drawn
// through its softened outline, and layers that knock out their group's
// content down to the group's backdrop.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/composite/composite_fixture.h"
#include "psd_writer/vector_mask.h"

namespace compositetest {

using namespace psdwriter;  // the documents are built with the project's writer

namespace {

void expectPixel(const Pixels& p, uint32_t x, uint32_t y, std::vector<int> expected, int tolerance = 2) {
  ASSERT_EQ(expected.size(), p.channels);
  for (unsigned c = 0; c < p.channels; ++c)
    EXPECT_NEAR(p.at(x, y)[c], expected[c], tolerance) << "pixel " << x << "," << y << " channel " << c;
}

Layer background(const LayeredPsd& doc, const Rect& all, std::vector<uint16_t> color) {
  Layer bg = doc.solid(all, std::move(color));
  bg.name = "Background";
  bg.alpha = false;
  bg.channels.pop_back();
  return bg;
}

TEST(MaskFeather, APixelMaskIsBlurredByItsRadiusWithItsDefaultColourAround) {
  // Red over blue through a mask that shows the left half of a 16-wide
  // canvas, feathered by 2 pixels: a Gaussian of sigma 2 across the edge.
  // The mask's rect spans the canvas's columns, so beyond them its default
  // colour enters the blur: hidden, it darkens column 0 too; shown, it
  // brings red into column 15. Rows reach well past the canvas, so the
  // blur is across columns only.
  struct Case {
    uint8_t defaultColor;
    std::vector<int> red;  // red level of columns 0, 3, 7, 8, 11, 15
  } cases[] = {
      {0, {153, 243, 153, 102, 10, 0}},
      {255, {255, 252, 153, 102, 12, 102}},
  };
  const uint32_t columns[] = {0, 3, 7, 8, 11, 15};
  for (const auto& c : cases) {
    SCOPED_TRACE("default colour " + std::to_string(c.defaultColor));
    LayeredPsd doc;
    doc.width = 16;
    doc.height = 4;
    const Rect all{0, 0, 4, 16};
    doc.layers.push_back(background(doc, all, {0, 0, 255}));
    Layer red = doc.solid(all, {255, 0, 0});
    red.name = "Feathered";
    Mask m;
    m.rect = {-10, 0, 14, 16};
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 16; ++x) m.samples.push_back(x < 8 ? 255 : 0);
    m.defaultColor = c.defaultColor;
    m.feather = 2;
    red.masks.push_back(m);
    doc.layers.push_back(red);
    const Pixels p = composite(doc);
    for (size_t i = 0; i < 6; ++i) expectPixel(p, columns[i], 1, {c.red[i], 0, 255 - c.red[i]});
    EXPECT_TRUE(p.warnings.empty()) << p.warnings.front();
  }
}

TEST(MaskFeather, AFillLayerWithASoftVectorMaskIsDrawnThroughTheSoftenedOutline) {
  // A red fill layer whose stored pixels follow its outline (the left half
  // of an 8 x 16 canvas) sharply. The editor shows the fill's colour through
  // the vector mask as its density and feather make it
  // (layer_mask_data.psd): at half density the right half is half red; a
  // feather of 1 blurs the edge (edge columns continue beyond the canvas).
  struct Case {
    const char* name;
    int vectorDensity;
    double vectorFeather;
    std::vector<int> red;  // columns 0, 3, 4, 7
  } cases[] = {
      {"sharp, full density: the stored pixels", -1, 0, {255, 255, 0, 0}},
      {"half density", 128, 0, {255, 255, 128, 128}},
      {"feathered", -1, 1, {255, 178, 77, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LayeredPsd doc;
    doc.width = 8;
    doc.height = 16;
    doc.layers.push_back(background(doc, {0, 0, 16, 8}, {0, 0, 255}));
    Layer shape = doc.solid({0, 0, 16, 4}, {255, 0, 0});
    shape.name = "Shape";
    shape.blocks.push_back({"SoCo", solidColorSettings(255, 0, 0)});
    shape.blocks.push_back({"vmsk", vectorMask({{0, 0}, {0.5, 0}, {0.5, 1}, {0, 1}})});
    Mask m;
    m.rect = {0, 0, 16, 4};
    m.samples.assign(64, 255);
    m.fromVector = true;
    m.vectorDensity = c.vectorDensity;
    m.vectorFeather = c.vectorFeather;
    shape.masks.push_back(m);
    doc.layers.push_back(shape);
    const Pixels p = composite(doc);
    const uint32_t columns[] = {0, 3, 4, 7};
    for (size_t i = 0; i < 4; ++i) expectPixel(p, columns[i], 8, {c.red[i], 0, 255 - c.red[i]});
    EXPECT_TRUE(p.warnings.empty()) << p.warnings.front();
  }
}

TEST(MaskFeather, APixelLayersVectorMaskIsBlurredByTheVectorFeather) {
  // Red over blue through a vector mask (its rasterisation in the mask
  // channel) showing columns 4..11 of 16, feathered by 1 (mask_parameters.psd
  // carries such a feather); the channel's rect leaves a hidden column on
  // either side, as the editor's rasterisations do.
  LayeredPsd doc;
  doc.width = 16;
  doc.height = 16;
  const Rect all{0, 0, 16, 16};
  doc.layers.push_back(background(doc, all, {0, 0, 255}));
  Layer red = doc.solid(all, {255, 0, 0});
  red.blocks.push_back({"vmsk", vectorMask({{0.25, 0}, {0.75, 0}, {0.75, 1}, {0.25, 1}})});
  Mask m;
  m.rect = {0, 3, 16, 13};
  for (int y = 0; y < 16; ++y)
    for (int x = 3; x < 13; ++x) m.samples.push_back(x >= 4 && x < 12 ? 255 : 0);
  m.fromVector = true;
  m.vectorFeather = 1;
  red.masks.push_back(m);
  doc.layers.push_back(red);
  const Pixels p = composite(doc);
  const uint32_t columns[] = {2, 3, 4, 8, 11, 12};
  const int expected[] = {16, 77, 178, 255, 178, 77};
  for (size_t i = 0; i < 6; ++i) expectPixel(p, columns[i], 8, {expected[i], 0, 255 - expected[i]});
  EXPECT_TRUE(p.warnings.empty()) << p.warnings.front();
}

TEST(Knockout, AKnockoutLayerReplacesItsGroupsContentWithTheGroupsBackdrop) {
  // Over gray: a group holding red, then a green multiply layer over the
  // left half. Without knockout green multiplies red to black. Knocking
  // out (shallow), it multiplies the group's backdrop instead: nothing in
  // an isolated group (green shows as it is), the gray below a
  // pass-through group. At fill opacity 0 it punches a hole to that
  // backdrop. Deep knockout and knockout outside a group are not drawn,
  // and said so.
  struct Case {
    const char* name;
    const char* groupMode;
    int knockout;
    int fill;
    bool grouped;
    std::vector<int> left;
    bool warned;
  } cases[] = {
      {"no knockout", "norm", 0, -1, true, {0, 0, 0}, false},
      {"isolated group", "norm", 1, -1, true, {0, 255, 0}, false},
      {"pass-through group", "pass", 1, -1, true, {0, 128, 0}, false},
      {"fill 0 in an isolated group", "norm", 1, 0, true, {128, 128, 128}, false},
      {"fill 0 in a pass-through group", "pass", 1, 0, true, {128, 128, 128}, false},
      {"deep", "norm", 2, -1, true, {0, 0, 0}, true},
      {"outside a group", "norm", 1, -1, false, {0, 0, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LayeredPsd doc;
    const Rect all{0, 0, 4, 4};
    doc.layers.push_back(background(doc, all, {128, 128, 128}));
    Layer start;
    start.kind = Layer::Kind::GroupStart;
    if (c.grouped) doc.layers.push_back(start);
    doc.layers.push_back(doc.solid(all, {255, 0, 0}));
    Layer green = doc.solid({0, 0, 4, 2}, {0, 255, 0});
    green.name = "Knocks";
    green.blendKey = "mul ";
    green.knockout = c.knockout;
    green.fillOpacity = c.fill;
    doc.layers.push_back(green);
    Layer end;
    end.kind = Layer::Kind::GroupEnd;
    end.groupBlendKey = c.groupMode;
    if (c.grouped) doc.layers.push_back(end);
    const Pixels p = composite(doc);
    expectPixel(p, 0, 1, c.left);
    expectPixel(p, 3, 1, {255, 0, 0});
    if (c.warned) {
      ASSERT_EQ(p.warnings.size(), 1u);
      EXPECT_EQ(p.warnings[0], "knockout of 'Knocks' is ignored");
    } else {
      EXPECT_TRUE(p.warnings.empty()) << p.warnings.front();
    }
  }
}

}  // namespace
}  // namespace compositetest
