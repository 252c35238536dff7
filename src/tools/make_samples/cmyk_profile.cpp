/*
 * Builds an ICC version 4 CMYK output profile in memory with LittleCMS and returns its bytes.
 * makeTransforms opens sRGB-to-Lab and Lab-to-sRGB conversions. table fills a colour lookup grid
 * by calling sampleInkToLab or sampleLabToInk at every grid point, and it passes the Transforms to
 * them as the sampler's cargo. Between those conversions sits the press model in inkToSrgb and
 * srgbToInk. makeCmykProfile sets the header, writes the texts, the white point and both tables,
 * saves the profile twice (first for its size, then for its bytes) and finally patches the
 * creation date in the saved bytes.
 */
#include "tools/make_samples/cmyk_profile.h"

#include <lcms2.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace make_samples {
namespace {

// Grid points per input channel of the two tables: enough for smooth ramps
// while keeping the profile small (about 80 KB).
constexpr cmsUInt32Number kCmykGridPoints = 9;
// A CMYK table has 9^4 = 6561 grid points with three outputs each, and the Lab table has 17^3 =
// 4913 points with four outputs each.
constexpr cmsUInt32Number kLabGridPoints = 17;

// These deleters let unique_ptr close LittleCMS handles, so every throw below releases whatever
// was already opened.
struct ProfileCloser {
  void operator()(void* p) const { cmsCloseProfile(p); }
};
struct TransformDeleter {
  void operator()(void* t) const { cmsDeleteTransform(t); }
};
using ProfileHandle = std::unique_ptr<void, ProfileCloser>;
using TransformHandle = std::unique_ptr<void, TransformDeleter>;

// Both conversions travel to the samplers as cargo, and each sampler uses only one of them.
struct Transforms {
  TransformHandle srgbToLab;
  TransformHandle labToSrgb;
};

// Both directions use relative colorimetric intent on double-precision pixels. The profile handles
// close when this returns, while the returned transforms stay held in their own handles.
Transforms makeTransforms() {
  ProfileHandle srgb(cmsCreate_sRGBProfile());
  ProfileHandle lab(cmsCreateLab4Profile(nullptr));
  if (!srgb || !lab) throw std::runtime_error("LittleCMS could not create its built-in profiles");
  Transforms t;
  t.srgbToLab.reset(cmsCreateTransform(srgb.get(), TYPE_RGB_DBL, lab.get(), TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                       cmsFLAGS_NOCACHE));
  t.labToSrgb.reset(cmsCreateTransform(lab.get(), TYPE_Lab_DBL, srgb.get(), TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                       cmsFLAGS_NOCACHE));
  if (!t.srgbToLab || !t.labToSrgb) throw std::runtime_error("LittleCMS could not create a transform");
  return t;
}

// Table samplers: the 16-bit grid values in, the table entries out.
int sampleInkToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  // Grid values 0..65535 become ink amounts 0..1, so 32768 gives about 0.5. The press model turns
  // them into sRGB, which is then taken to Lab and stored in LittleCMS's 16-bit Lab encoding.
  auto* t = static_cast<Transforms*>(cargo);
  double ink[4];
  for (int i = 0; i < 4; ++i) ink[i] = in[i] / 65535.0;
  double rgb[3];
  inkToSrgb(ink, rgb);
  cmsCIELab lab;
  cmsDoTransform(t->srgbToLab.get(), rgb, &lab, 1);
  cmsFloat2LabEncoded(out, &lab);
  // Returning TRUE lets the sampling go on to the next grid point.
  return TRUE;
}

int sampleLabToInk(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  auto* t = static_cast<Transforms*>(cargo);
  cmsCIELab lab;
  cmsLabEncoded2Float(&lab, in);
  double rgb[3];
  cmsDoTransform(t->labToSrgb.get(), &lab, rgb, 1);
  // A Lab grid point can lie outside sRGB. Clamping keeps rgb in 0..1, so srgbToInk yields inks in
  // 0..1 and the 16-bit cast below stays in range.
  for (double& v : rgb) v = std::clamp(v, 0.0, 1.0);
  double ink[4];
  srgbToInk(rgb, ink);
  // Each value is rounded to nearest: ink 0.5 gives 32767.5 + 0.5, which truncates to 32768.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<cmsUInt16Number>(ink[i] * 65535.0 + 0.5);
  return TRUE;
}

// Builds an inputs-to-outputs pipeline whose table has gridPoints per input channel, each entry
// filled by the sampler.
cmsPipeline* table(cmsUInt32Number inputs, cmsUInt32Number outputs, cmsUInt32Number gridPoints, cmsSAMPLER16 sampler,
                   Transforms& transforms) {
  // The table form of a version 4 profile is "curves, table, curves"; the
  // curves here are identities.
  cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, inputs, outputs);
  if (!pipeline) throw std::runtime_error("LittleCMS could not build a colour table");
  cmsStage* before = cmsStageAllocToneCurves(nullptr, inputs, nullptr);
  cmsStage* clut = cmsStageAllocCLut16bit(nullptr, gridPoints, inputs, outputs, nullptr);
  cmsStage* after = cmsStageAllocToneCurves(nullptr, outputs, nullptr);
  // Sampling runs before any stage is inserted. If allocation or sampling fails, sampled is false
  // and the loop below inserts nothing.
  const bool sampled = clut && cmsStageSampleCLut16bit(clut, sampler, &transforms, 0);
  bool ok = true;
  // Once ok turns false it stays false, so every later stage is freed as well. For example, a null
  // clut frees both curve stages, and the empty pipeline is freed before the throw.
  for (cmsStage* stage : {before, clut, after}) {
    // A stage the pipeline did not take is freed here; the pipeline frees the rest.
    if (ok && stage && sampled && cmsPipelineInsertStage(pipeline, cmsAT_END, stage)) continue;
    ok = false;
    if (stage) cmsStageFree(stage);
  }
  if (!ok) {
    cmsPipelineFree(pipeline);
    throw std::runtime_error("LittleCMS could not build a colour table");
  }
  return pipeline;
}

// The localised text is freed whether or not the write succeeded, and only then does a failure
// throw.
void writeText(cmsHPROFILE profile, cmsTagSignature tag, const char* text) {
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  const bool ok = mlu && cmsMLUsetASCII(mlu, "en", "US", text) && cmsWriteTag(profile, tag, mlu);
  if (mlu) cmsMLUfree(mlu);
  if (!ok) throw std::runtime_error("LittleCMS could not write a profile text");
}

// Takes over the pipeline: it is freed after the write on both outcomes, so the caller must not
// use it afterwards.
void writeTable(cmsHPROFILE profile, cmsTagSignature tag, cmsPipeline* pipeline) {
  const bool ok = cmsWriteTag(profile, tag, pipeline);
  cmsPipelineFree(pipeline);
  if (!ok) throw std::runtime_error("LittleCMS could not write a colour table");
}

// The header's creation date: 2021-08-31 00:00:00, six big-endian u16 at
// offset 24.
void fixCreationDate(std::vector<uint8_t>& bytes) {
  // Each value is written high byte first, so a value 0x0102 becomes the bytes 0x01, 0x02. The
  // saved profile must hold at least 36 bytes, which its 128-byte header already does.
  const uint16_t date[6] = {2021, 8, 31, 0, 0, 0};
  for (int i = 0; i < 6; ++i) {
    bytes[24 + 2 * i] = static_cast<uint8_t>(date[i] >> 8);
    bytes[25 + 2 * i] = static_cast<uint8_t>(date[i]);
  }
}

}  // namespace

void inkToSrgb(const double ink[4], double rgb[3]) {
  // Each of C, M and Y removes its own primary, and K scales all three. For example, ink {0.5, 0,
  // 0, 0.2} gives rgb {0.4, 0.8, 0.8}.
  for (int i = 0; i < 3; ++i) rgb[i] = (1.0 - ink[i]) * (1.0 - ink[3]);
}

void srgbToInk(const double rgb[3], double ink[4]) {
  // Black takes the darkest common part, 1 minus the largest of r, g and b. For rgb {0.4, 0.8,
  // 0.8} that gives k 0.2, and cyan becomes (1 - 0.4 - 0.2) / 0.8 = 0.5.
  const double k = 1.0 - std::max({rgb[0], rgb[1], rgb[2]});
  ink[3] = k;
  // Pure black (k = 1) sets C, M and Y to 0 instead of dividing by zero.
  for (int i = 0; i < 3; ++i) ink[i] = k >= 1.0 ? 0.0 : (1.0 - rgb[i] - k) / (1.0 - k);
}

std::vector<uint8_t> makeCmykProfile() {
  // The transforms must outlive both table calls, which reach them through the sampler cargo.
  Transforms transforms = makeTransforms();
  ProfileHandle profile(cmsCreateProfilePlaceholder(nullptr));
  if (!profile) throw std::runtime_error("LittleCMS could not create a profile");
  cmsHPROFILE p = profile.get();
  cmsSetProfileVersion(p, 4.3);
  cmsSetDeviceClass(p, cmsSigOutputClass);
  cmsSetColorSpace(p, cmsSigCmykData);
  cmsSetPCS(p, cmsSigLabData);
  cmsSetHeaderRenderingIntent(p, INTENT_PERCEPTUAL);
  writeText(p, cmsSigProfileDescriptionTag, "Tessavane sample press (CMYK)");
  writeText(p, cmsSigCopyrightTag, "No copyright, use freely");
  if (!cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ()))
    throw std::runtime_error("LittleCMS could not write the white point");
  // AToB0 maps four inks to Lab, and BToA0 maps Lab back to four inks.
  writeTable(p, cmsSigAToB0Tag, table(4, 3, kCmykGridPoints, sampleInkToLab, transforms));
  writeTable(p, cmsSigBToA0Tag, table(3, 4, kLabGridPoints, sampleLabToInk, transforms));

  // The first save, with no buffer, only reports the size, and a zero size is treated as a
  // failure.
  cmsUInt32Number size = 0;
  if (!cmsSaveProfileToMem(p, nullptr, &size) || size == 0)
    throw std::runtime_error("LittleCMS could not size the profile");
  std::vector<uint8_t> bytes(size);
  if (!cmsSaveProfileToMem(p, bytes.data(), &size)) throw std::runtime_error("LittleCMS could not save the profile");
  // The second save reports how many bytes it wrote, and the vector is trimmed to that count.
  bytes.resize(size);
  // The date is patched after saving, so the bytes do not carry the moment of the build.
  fixCreationDate(bytes);
  return bytes;
}

}  // namespace make_samples
