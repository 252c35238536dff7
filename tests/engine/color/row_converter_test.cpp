// What each colour mode and depth becomes in the PNG: small documents with
// known pixels.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <cmath>

#include "engine/support/parsed_document.h"
#include "psd_writer/byte_writer.h"

namespace enginetest {
namespace {

// A one-row document with `pixels` given per channel (8-bit samples).
PsdBuilder onePixelRow(uint16_t mode, std::vector<std::vector<uint8_t>> planes) {
  PsdBuilder b;
  b.mode = mode;
  b.width = uint32_t(planes[0].size());
  b.height = 1;
  b.channels = uint16_t(planes.size());
  b.planes = std::move(planes);
  return b;
}

std::vector<uint8_t> be16(std::initializer_list<uint16_t> values) {
  psdwriter::ByteWriter o;
  for (uint16_t v : values) o.u16(v);
  return o.take();
}

std::vector<uint8_t> beFloats(std::initializer_list<float> values) {
  psdwriter::ByteWriter o;
  for (float f : values) o.f32(f);
  return o.take();
}

TEST(RowConverter, BitmapInvertsToPngGrayAndClearsPadding) {
  PsdBuilder b = onePixelRow(0, {{0b10110000, 0b11111111}});
  b.depth = 1;
  b.width = 10;
  const auto doc = parse(b.build());
  engine::RowConverter conv(doc.sections, *doc.file);
  EXPECT_EQ(conv.spec().colorType, engine::PngColorType::Gray);
  EXPECT_EQ(conv.spec().bitDepth, 1);
  EXPECT_EQ(pngRows(doc), (std::vector<uint8_t>{0b01001111, 0b00000000}));
}

TEST(RowConverter, IndexedKeepsPaletteAndMakesTransparencyIndexTrns) {
  PsdBuilder b = onePixelRow(2, {{0, 1, 2}});
  b.colorModeData.assign(768, 0);
  for (int i = 0; i < 256; ++i) {
    b.colorModeData[i] = uint8_t(i);              // reds
    b.colorModeData[256 + i] = uint8_t(255 - i);  // greens
    b.colorModeData[512 + i] = 7;                 // blues
  }
  b.resources.push_back({1046, {0, 3}});  // three entries in use
  b.resources.push_back({1047, {0, 1}});  // entry 1 is transparent
  const auto doc = parse(b.build());
  engine::RowConverter conv(doc.sections, *doc.file);
  EXPECT_EQ(conv.spec().colorType, engine::PngColorType::Palette);
  EXPECT_EQ(conv.spec().palette, (std::vector<uint8_t>{0, 255, 7, 1, 254, 7, 2, 253, 7}));
  EXPECT_EQ(conv.spec().transparency, (std::vector<uint8_t>{255, 0}));
  EXPECT_EQ(pngRows(doc), (std::vector<uint8_t>{0, 1, 2}));
}

std::vector<uint8_t> savedProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

TEST(RowConverter, IndexedKeepsAnRgbProfileAndRefusesAGrayOne) {
  // The palette holds RGB colours, so an RGB profile (e.g. Adobe RGB) fits.
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  const std::vector<uint8_t> rgbProfile = savedProfile(cmsCreate_sRGBProfile());
  const std::vector<uint8_t> grayProfile = savedProfile(cmsCreateGrayProfile(cmsD50_xyY(), gamma));
  cmsFreeToneCurve(gamma);
  struct Case {
    const char* name;
    const std::vector<uint8_t>* profile;
    bool kept;
  } const cases[] = {{"RGB profile", &rgbProfile, true}, {"gray profile", &grayProfile, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PsdBuilder b = onePixelRow(2, {{0, 1}});
    b.colorModeData.assign(768, 9);
    b.resources.push_back({1039, *c.profile});
    const auto doc = parse(b.build());
    engine::RowConverter conv(doc.sections, *doc.file);
    EXPECT_EQ(conv.spec().iccProfile.empty(), !c.kept);
    EXPECT_EQ(conv.warnings().empty(), c.kept);
    EXPECT_EQ(pngRows(doc), (std::vector<uint8_t>{0, 1}));
  }
}

TEST(RowConverter, UnblendsWhiteMatteWithRoundingAt8Bits) {
  // stored = a*c + (1-a)*255; alpha 0 gives colour 0; halves round up.
  PsdBuilder b =
      onePixelRow(3, {{255, 191, 10, 200, 100}, {0, 191, 10, 255, 0}, {128, 191, 10, 1, 255}, {128, 128, 0, 255, 1}});
  b.layerSection = true;
  b.layerCount = -1;
  const auto doc = parse(b.build());
  ASSERT_TRUE(doc.sections.info.hasMergedTransparency);
  engine::RowConverter conv(doc.sections, *doc.file);
  EXPECT_EQ(conv.spec().colorType, engine::PngColorType::Rgba);
  EXPECT_EQ(pngRows(doc), (std::vector<uint8_t>{
                              255, 0,   2,   128,  // 255 stays; 0 clamps; (128*255 - 127*255)/128 = 1.99 -> 2
                              128, 128, 128, 128,  // (191*255 - 127*255)/128 = 127.5 -> 128
                              0,   0,   0,   0,    // alpha 0
                              200, 255, 1,   255,  // opaque: unchanged
                              0,   0,   255, 1,    // (100*255 - 254*255)/1 < 0 -> 0; 255 -> 255
                          }));
}

TEST(RowConverter, UnblendsAt16BitsAndKeeps16Bits) {
  PsdBuilder b;
  b.mode = 1;
  b.depth = 16;
  b.width = 3;
  b.height = 1;
  b.channels = 2;
  b.planes = {be16({65535, 49151, 1000}), be16({32768, 32768, 0})};
  b.layerSection = true;
  b.layerCount = -1;
  const auto doc = parse(b.build());
  engine::RowConverter conv(doc.sections, *doc.file);
  EXPECT_EQ(conv.spec().colorType, engine::PngColorType::GrayAlpha);
  EXPECT_EQ(conv.spec().bitDepth, 16);
  // (49151*65535 - 32767*65535) / 32768 = 32767.5 -> 32768 (half up)
  EXPECT_EQ(pngRows(doc), be16({65535, 32768, 32768, 32768, 0, 0}));
}

TEST(RowConverter, ExtraChannelsAreNotTransparency) {
  PsdBuilder b = onePixelRow(3, {{10}, {20}, {30}, {0}});
  b.resources.push_back({1006, alphaNamesResource({"Alpha 1"})});
  b.layerSection = true;
  b.layerCount = 1;
  const auto doc = parse(b.build());
  EXPECT_FALSE(doc.sections.info.hasMergedTransparency);
  engine::RowConverter conv(doc.sections, *doc.file);
  EXPECT_EQ(conv.spec().colorType, engine::PngColorType::Rgb);
  EXPECT_EQ(pngRows(doc), (std::vector<uint8_t>{10, 20, 30}));
}

TEST(RowConverter, CmykWithoutProfileUsesDeviceConversion) {
  // Stored values are inverted: 255 = no ink.
  PsdBuilder b = onePixelRow(4, {{255, 0, 255, 128}, {255, 255, 255, 255}, {255, 255, 0, 255}, {255, 255, 255, 128}});
  const auto doc = parse(b.build());
  engine::RowConverter conv(doc.sections, *doc.file);
  EXPECT_TRUE(conv.spec().srgb);
  EXPECT_EQ(pngRows(doc), (std::vector<uint8_t>{255, 255, 255, 0, 255, 255, 255, 255, 0, 64, 128, 128}));
}

// Rows long enough for vector loops and their remainders, in every mode that
// goes straight from the planes to the PNG: each output sample checked
// against its source sample (or the device CMYK formula) pixel by pixel.
TEST(RowConverter, PlanesInterleaveIntoPngPixelsAtEveryWidthAndDepth) {
  struct Case {
    uint16_t mode, channels, pngChannels;
  };
  const Case cases[] = {{1, 1, 1}, {3, 3, 3}, {7, 3, 3}, {4, 4, 3}};
  for (const Case& c : cases) {
    for (uint16_t depth : {8, 16}) {
      for (uint32_t width : {1u, 15u, 16u, 67u}) {
        const unsigned bytes = depth / 8;
        const uint32_t maxValue = depth == 16 ? 65535u : 255u;
        // Sample of channel ch at column x: varied, with both bytes in use.
        auto sample = [&](unsigned ch, uint32_t x) { return (x * 2654435761u >> (ch * 5)) & maxValue; };
        PsdBuilder b;
        b.mode = c.mode;
        b.depth = depth;
        b.width = width;
        b.height = 1;
        b.channels = c.channels;
        for (unsigned ch = 0; ch < c.channels; ++ch) {
          psdwriter::ByteWriter plane;
          for (uint32_t x = 0; x < width; ++x)
            depth == 16 ? plane.u16(uint16_t(sample(ch, x))) : plane.u8(uint8_t(sample(ch, x)));
          b.planes.push_back(plane.take());
        }
        const auto png = pngRows(parse(b.build()));
        ASSERT_EQ(png.size(), size_t{width} * c.pngChannels * bytes);
        for (uint32_t x = 0; x < width; ++x) {
          for (unsigned ch = 0; ch < c.pngChannels; ++ch) {
            uint32_t expected = sample(ch, x);
            if (c.mode == 4) expected = uint32_t((uint64_t{expected} * sample(3, x) + maxValue / 2) / maxValue);
            const uint8_t* at = png.data() + (size_t{x} * c.pngChannels + ch) * bytes;
            const uint32_t got = depth == 16 ? uint32_t{at[0]} << 8 | at[1] : at[0];
            ASSERT_EQ(got, expected) << "mode " << c.mode << ", " << depth << " bits, width " << width << ", x " << x
                                     << ", channel " << ch;
          }
        }
      }
    }
  }
}

TEST(RowConverter, LabBecomesSrgb) {
  for (uint16_t depth : {8, 16}) {
    PsdBuilder b = onePixelRow(9, {{255, 0, 128}, {128, 128, 128}, {128, 128, 128}});
    b.depth = depth;
    if (depth == 16) b.planes = {be16({65535, 0, 32768}), be16({32896, 32896, 32896}), be16({32896, 32896, 32896})};
    const auto doc = parse(b.build());
    const auto rows = pngRows(doc);
    const size_t s = depth / 8;
    auto at = [&](size_t i) { return s == 1 ? rows[i] : rows[2 * i] << 8 | rows[2 * i + 1]; };
    const int max = depth == 8 ? 255 : 65535;
    SCOPED_TRACE(depth);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(at(c), max, max / 100);        // L 100: white
      EXPECT_NEAR(at(3 + c), 0, max / 100);      // L 0: black
      EXPECT_NEAR(at(6 + c), at(6), max / 100);  // neutral grey stays neutral
    }
    EXPECT_GT(at(6), max / 3);
    EXPECT_LT(at(6), 2 * max / 3);
  }
}

TEST(RowConverter, MultichannelInksRenderAsRgb) {
  const auto two = parse(onePixelRow(7, {{10, 200}, {20, 255}}).build());
  EXPECT_EQ(pngRows(two), (std::vector<uint8_t>{10, 20, 255, 200, 255, 255}));
  const auto one = parse(onePixelRow(7, {{9}}).build());
  engine::RowConverter conv(one.sections, *one.file);
  EXPECT_EQ(conv.spec().colorType, engine::PngColorType::Gray);
  EXPECT_EQ(pngRows(one), (std::vector<uint8_t>{9}));
  // Three channels the editor shows as alpha channels keep the plain mapping.
  PsdBuilder three = onePixelRow(7, {{1}, {2}, {3}});
  psdwriter::ChannelDisplayEntry alpha{0, {65535, 0, 0, 0}, 50, 1};
  three.resources.push_back({1077, psdwriter::displayInfoResource({alpha, alpha, alpha})});
  EXPECT_EQ(pngRows(parse(three.build())), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(RowConverter, MultichannelInksOverprintInTheirDisplayColours) {
  using psdwriter::ChannelDisplayEntry;
  const ChannelDisplayEntry red{0, {65535, 0, 0, 0}, 0, 2}, opaqueBlue{0, {0, 0, 65535, 0}, 100, 2},
      halfGreen{0, {0, 65535, 0, 0}, 50, 2};
  struct Case {
    const char* name;
    std::vector<std::vector<uint8_t>> planes;  // stored values: 255 = no ink
    std::vector<ChannelDisplayEntry> display;  // empty: no DisplayInfo
    std::vector<uint8_t> rgb;
  } const cases[] = {
      // Without DisplayInfo the four channels are process inks: the black
      // plate darkens all three (it used to be dropped).
      {"cyan, magenta, yellow and black", {{255, 0}, {128, 255}, {0, 255}, {128, 0}}, {}, {128, 64, 0, 0, 0, 0}},
      // A transparent red ink multiplies, an opaque blue one covers, a
      // half-solid green one does half of each; paper stays white.
      {"spot inks",
       {{0, 0, 255, 0}, {255, 0, 255, 128}},
       {red, opaqueBlue},
       {255, 0, 0, 0, 0, 255, 255, 255, 255, 128, 0, 127}},
      // Over red, half solid green keeps half of green's multiply (black) and
      // half of green itself; over paper both halves are green.
      {"solidity between", {{0, 255}, {0, 0}}, {red, halfGreen}, {0, 128, 0, 0, 255, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PsdBuilder b = onePixelRow(7, c.planes);
    if (!c.display.empty()) b.resources.push_back({1077, psdwriter::displayInfoResource(c.display)});
    const auto doc = parse(b.build());
    engine::RowConverter conv(doc.sections, *doc.file);
    EXPECT_EQ(conv.spec().colorType, engine::PngColorType::Rgb);
    EXPECT_EQ(pngRows(doc), c.rgb);
  }
}

TEST(RowConverter, MultichannelInksAtSixteenBits) {
  PsdBuilder b = onePixelRow(7, {be16({65535, 0}), be16({32768, 65535}), be16({0, 65535}), be16({65535, 65535})});
  b.depth = 16;
  b.width = 2;
  EXPECT_EQ(pngRows(parse(b.build())), be16({65535, 32768, 0, 0, 65535, 65535}));
}

TEST(RowConverter, ThirtyTwoBitLinearBecomesSixteenBitSrgb) {
  PsdBuilder b;
  b.mode = 1;
  b.depth = 32;
  b.width = 5;
  b.height = 1;
  b.channels = 2;
  b.planes = {beFloats({0.0f, 0.5f, 1.0f, 2.0f, 0.5f}), beFloats({1.0f, 1.0f, 1.0f, 1.0f, 0.0f})};
  b.layerSection = true;
  b.layerCount = -1;
  const auto doc = parse(b.build());
  engine::RowConverter conv(doc.sections, *doc.file);
  EXPECT_EQ(conv.spec().bitDepth, 16);
  EXPECT_TRUE(conv.spec().srgb);
  const uint16_t half = uint16_t(std::lround((1.055 * std::pow(0.5, 1 / 2.4) - 0.055) * 65535));
  EXPECT_EQ(pngRows(doc), be16({0, 65535, half, 65535, 65535, 65535, 65535, 65535, 0, 0}));
}

TEST(RowConverter, ResolutionBecomesPixelsPerMetre) {
  PsdBuilder b = onePixelRow(1, {{0}});
  b.resources.push_back({1005, resolutionResource(300)});
  const auto doc = parse(b.build());
  engine::RowConverter conv(doc.sections, *doc.file);
  EXPECT_EQ(conv.spec().pixelsPerMeterX, 11811u);
  EXPECT_EQ(conv.spec().pixelsPerMeterY, 11811u);
}

}  // namespace
}  // namespace enginetest
