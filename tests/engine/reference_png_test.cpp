// Some corpus documents have the PNG the editor itself exported beside them.
// Our rows, brought to sRGB, must match those exports closely. (The export
// converts everything to sRGB; we keep gray and RGB in the document's own
// space with its profile embedded, so the comparison applies that profile
// first.)
#include <gtest/gtest.h>
#include <lcms2.h>
#include <png.h>
#include "support/corpus.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/support/corpus_manifest.h"
#include "engine/support/parsed_document.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;

struct ReferencePair {
  std::string document, png;
};

void PrintTo(const ReferencePair& p, std::ostream* os) { *os << p.document; }

std::vector<ReferencePair> referencePairs() {
  std::vector<ReferencePair> pairs;
  if (!testsupport::corpusPresent()) return pairs;
  const fs::path root = fs::path(corpusDir()) / "files";
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.path().extension() != ".png") continue;
    fs::path doc = e.path();
    doc.replace_extension(".psd");
    if (fs::exists(doc)) pairs.push_back({fs::relative(doc, root).string(), e.path().string()});
  }
  std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.document < b.document; });
  return pairs;
}

// The reference as 8-bit RGBA.
std::vector<uint8_t> readPngRgba8(const std::string& path, uint32_t& width, uint32_t& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  width = image.width;
  height = image.height;
  return pixels;
}

// Our PNG rows as 8-bit sRGB with alpha: gray and RGB through the embedded profile.
std::vector<uint8_t> ourRowsAsSrgba8(const ParsedDocument& d) {
  engine::RowConverter conv(d.sections, *d.file);
  const auto& spec = conv.spec();
  const auto rows = pngRows(d);
  const unsigned channels = engine::pngChannels(spec.colorType);
  const bool sixteen = spec.bitDepth == 16;
  const size_t pixels = size_t{spec.width} * spec.height;
  const bool hasAlpha = channels == 2 || channels == 4;
  std::vector<uint8_t> samples;  // colour samples only, 8-bit
  std::vector<uint8_t> alpha(pixels, 255);
  for (size_t p = 0; p < pixels; ++p) {
    for (unsigned c = 0; c < channels; ++c) {
      const size_t i = p * channels + c;
      const unsigned v = sixteen ? (rows[2 * i] << 8 | rows[2 * i + 1]) : rows[i];
      const uint8_t v8 = sixteen ? uint8_t((v * 255 + 32767) / 65535) : uint8_t(v);
      if (hasAlpha && c == channels - 1) {
        alpha[p] = v8;
      } else {
        samples.push_back(v8);
      }
    }
  }
  const bool gray = channels <= 2;
  std::vector<uint8_t> rgb(pixels * 3);
  if (spec.iccProfile.empty()) {
    for (size_t p = 0; p < pixels; ++p)
      for (int c = 0; c < 3; ++c) rgb[p * 3 + c] = samples[gray ? p : p * 3 + c];
  } else {
    cmsHPROFILE in = cmsOpenProfileFromMem(spec.iccProfile.data(), cmsUInt32Number(spec.iccProfile.size()));
    cmsHPROFILE out = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(in, gray ? TYPE_GRAY_8 : TYPE_RGB_8, out, TYPE_RGB_8,
                                         INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_BLACKPOINTCOMPENSATION);
    cmsDoTransform(t, samples.data(), rgb.data(), cmsUInt32Number(pixels));
    cmsDeleteTransform(t);
    cmsCloseProfile(in);
    cmsCloseProfile(out);
  }
  std::vector<uint8_t> rgba;
  for (size_t p = 0; p < pixels; ++p) {
    rgba.insert(rgba.end(), rgb.begin() + long(p * 3), rgb.begin() + long(p * 3 + 3));
    rgba.push_back(alpha[p]);
  }
  return rgba;
}

class ReferencePng : public ::testing::TestWithParam<ReferencePair> {};

TEST_P(ReferencePng, MatchesTheEditorsExport) {
  const auto& pair = GetParam();
  std::ifstream in(corpusDir() + "/files/" + pair.document, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto doc = parse(bytes);
  prepareComposite(doc);  // a document without a real merged image: its layers
  uint32_t w = 0, h = 0;
  const auto reference = readPngRgba8(pair.png, w, h);
  ASSERT_FALSE(reference.empty());
  ASSERT_EQ(w, doc.sections.info.width);
  ASSERT_EQ(h, doc.sections.info.height);
  const auto ours = ourRowsAsSrgba8(doc);
  ASSERT_EQ(ours.size(), reference.size());
  // Colours weighted by their alpha (a colour under alpha 0 is no colour),
  // and the alpha itself.
  auto premultiplied = [](const std::vector<uint8_t>& rgba, size_t i) {
    const size_t alpha = i / 4 * 4 + 3;
    return i == alpha ? double(rgba[i]) : rgba[i] * rgba[alpha] / 255.0;
  };
  double squared = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    const double d = premultiplied(ours, i) - premultiplied(reference, i);
    squared += d * d;
  }
  const double mse = squared / double(ours.size());
  const double psnr = mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
  EXPECT_GE(psnr, 40.0);
  RecordProperty("psnr", std::to_string(psnr));
}

INSTANTIATE_TEST_SUITE_P(Corpus, ReferencePng, ::testing::ValuesIn(referencePairs()),
                         [](const ::testing::TestParamInfo<ReferencePair>& p) {
                           ManifestRow row;
                           row.file = p.param.document;
                           return testName(row);
                         });
TESSAVANE_CORPUS_SUITE(ReferencePng);

}  // namespace
}  // namespace enginetest
