// The CMYK profile the sample maker embeds: LittleCMS takes it as an output
// profile, and colours through it come out as the idealised press says.
#include "tools/make_samples/cmyk_profile.h"

#include <lcms2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

struct Ink {
  double c, m, y, k;
};

TEST(CmykProfile, ConvertsInksToTheColoursOfTheIdealisedPress) {
  const std::vector<uint8_t> bytes = make_samples::makeCmykProfile();
  cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(cmsGetColorSpace(profile), cmsSigCmykData);
  EXPECT_EQ(cmsGetPCS(profile), cmsSigLabData);
  EXPECT_EQ(cmsGetDeviceClass(profile), cmsSigOutputClass);
  EXPECT_LT(bytes.size(), 120u * 1024u);
  // Every build writes the same bytes.
  EXPECT_EQ(make_samples::makeCmykProfile(), bytes);

  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM toSrgb = cmsCreateTransform(profile, TYPE_CMYK_DBL, srgb, TYPE_RGB_DBL, INTENT_PERCEPTUAL, 0);
  cmsHTRANSFORM fromSrgb = cmsCreateTransform(srgb, TYPE_RGB_DBL, profile, TYPE_CMYK_DBL, INTENT_PERCEPTUAL, 0);
  ASSERT_NE(toSrgb, nullptr);
  ASSERT_NE(fromSrgb, nullptr);
  const Ink inks[] = {{0, 0, 0, 0}, {1, 0, 0, 0},     {0, 1, 0, 0},   {0, 0, 1, 0},        {0, 0, 0, 1},
                      {1, 1, 0, 0}, {0.5, 0.2, 0, 0}, {0, 0, 0, 0.5}, {0.3, 0.6, 0.9, 0.1}};
  for (const Ink& ink : inks) {
    // LittleCMS's double CMYK is in percent.
    const double percent[4] = {ink.c * 100, ink.m * 100, ink.y * 100, ink.k * 100};
    double rgb[3];
    cmsDoTransform(toSrgb, percent, rgb, 1);
    // Floating-point transforms are unbounded; a picture clips to the range.
    for (double& v : rgb) v = std::clamp(v, 0.0, 1.0);
    const double amounts[4] = {ink.c, ink.m, ink.y, ink.k};
    double expected[3];
    make_samples::inkToSrgb(amounts, expected);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(rgb[i], expected[i], 0.03) << "ink " << ink.c << " " << ink.m << " " << ink.y << " " << ink.k;
    }
    // And back: the separation gives a colour that looks about the same. Its
    // table is coarse near the edge of the gamut, where one channel is 0;
    // the program itself only ever converts from CMYK.
    double back[4];
    cmsDoTransform(fromSrgb, rgb, back, 1);
    double again[3];
    cmsDoTransform(toSrgb, back, again, 1);
    for (double& v : again) v = std::clamp(v, 0.0, 1.0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(again[i], rgb[i], 0.12);
  }
  cmsDeleteTransform(toSrgb);
  cmsDeleteTransform(fromSrgb);
  cmsCloseProfile(srgb);
  cmsCloseProfile(profile);
}

}  // namespace
