#include "engine/color/cms_transform.h"

#include <lcms2.h>

namespace engine {
namespace {

struct ProfileHandle {
  cmsHPROFILE p;
  ~ProfileHandle() {
    if (p) cmsCloseProfile(p);
  }
};

cmsColorSpaceSignature colorSpaceOf(const std::vector<uint8_t>& profile) {
  if (profile.empty()) return cmsColorSpaceSignature(0);
  ProfileHandle h{cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()))};
  if (!h.p) return cmsColorSpaceSignature(0);
  return cmsGetColorSpace(h.p);
}

// LittleCMS reports problems through a global handler that prints to
// stderr by default; a damaged profile is reported to the user through the
// conversion's warnings instead.
void silence(cmsContext, cmsUInt32Number, const char*) {}

}  // namespace

std::unique_ptr<CmsTransform> CmsTransform::create(Source source, const std::vector<uint8_t>& profile,
                                                   unsigned bytesPerSample) {
  static const bool quiet = (cmsSetLogErrorHandler(silence), true);
  (void)quiet;
  ProfileHandle in{nullptr};
  cmsUInt32Number inFormat = 0;
  switch (source) {
    case Source::Lab:
      in.p = cmsCreateLab4Profile(nullptr);
      inFormat = bytesPerSample == 1 ? TYPE_Lab_8 : TYPE_Lab_16;
      break;
    case Source::Cmyk:
      if (profile.empty()) return nullptr;
      in.p = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
      if (!in.p || cmsGetColorSpace(in.p) != cmsSigCmykData) return nullptr;
      inFormat = bytesPerSample == 1 ? TYPE_CMYK_8_REV : TYPE_CMYK_16_REV;
      break;
    case Source::Rgb:
      if (profile.empty()) return nullptr;
      in.p = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
      if (!in.p || cmsGetColorSpace(in.p) != cmsSigRgbData) return nullptr;
      inFormat = bytesPerSample == 4 ? TYPE_RGB_FLT : bytesPerSample == 2 ? TYPE_RGB_16 : TYPE_RGB_8;
      break;
  }
  if (!in.p) return nullptr;
  ProfileHandle out{cmsCreate_sRGBProfile()};
  const cmsUInt32Number outFormat = bytesPerSample == 1 ? TYPE_RGB_8 : TYPE_RGB_16;
  // Relative colorimetric with black point compensation: the editor's own
  // default for converting between spaces.
  cmsHTRANSFORM t = cmsCreateTransform(in.p, inFormat, out.p, outFormat, INTENT_RELATIVE_COLORIMETRIC,
                                       cmsFLAGS_BLACKPOINTCOMPENSATION);
  if (!t) return nullptr;
  return std::unique_ptr<CmsTransform>(new CmsTransform(t));
}

CmsTransform::~CmsTransform() { cmsDeleteTransform(static_cast<cmsHTRANSFORM>(handle_)); }

void CmsTransform::apply(const void* in, void* out, size_t pixels) const {
  cmsDoTransform(static_cast<cmsHTRANSFORM>(handle_), in, out, static_cast<cmsUInt32Number>(pixels));
}

bool profileIsGray(const std::vector<uint8_t>& profile) { return colorSpaceOf(profile) == cmsSigGrayData; }
bool profileIsRgb(const std::vector<uint8_t>& profile) { return colorSpaceOf(profile) == cmsSigRgbData; }

}  // namespace engine
