// Real documents: the composite of their layers against the merged image
// the editor stored, and the documents without a real merged image, which
// must convert.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/composite/layer_composite.h"
#include "engine/document.h"
#include "engine/io/mapped_file.h"
#include "engine/psd/merged_image.h"
#include "engine/psd/psd_sections.h"
#include "engine_composite/composite_fixture.h"
#include "engine_composite/corpus_lists.h"

namespace compositetest {
namespace {

std::string corpusFile(const std::string& name) { return std::string(TESSAVANE_CORPUS_DIR) + "/files/" + name; }

std::string gtestName(const std::string& file) {
  std::string name;
  for (char ch : file) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

// A sample on the 0..255 scale (floats clamped to 0..1 first).
double level(const uint8_t* row, size_t i, uint16_t depth) {
  if (depth == 8) return row[i];
  if (depth == 16) return (row[2 * i] << 8 | row[2 * i + 1]) / 257.0;
  const uint8_t* p = row + 4 * i;
  const uint32_t bits = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return 255.0 * std::clamp(f == f ? f : 0.0f, 0.0f, 1.0f);
}

class CompositeMatchesMergedImage : public ::testing::TestWithParam<std::string> {};

TEST_P(CompositeMatchesMergedImage, AtLeast40Db) {
  engine::MappedFile file(corpusFile(GetParam()));
  const engine::PsdSections s = engine::readPsdSections(file);
  ASSERT_GT(s.info.layerCount, 0);
  std::vector<uint16_t> channels;
  for (uint16_t c = 0; c < s.info.colorChannels; ++c) channels.push_back(c);
  if (s.info.hasMergedTransparency) channels.push_back(s.info.colorChannels);
  auto merged = engine::openMergedImage(file, s, channels);
  auto composite = engine::openLayerComposite(file, s, channels);
  const auto& f = merged->format();
  ASSERT_EQ(composite->format().rowBytes(), f.rowBytes());
  std::vector<uint8_t> a(f.rowBytes()), b(f.rowBytes());
  double squared = 0;
  for (uint32_t y = 0; y < f.height; ++y) {
    merged->readRow(a.data());
    composite->readRow(b.data());
    const size_t samples = size_t{f.width} * channels.size();
    for (size_t i = 0; i < samples; ++i) {
      const double d = level(a.data(), i, f.depth) - level(b.data(), i, f.depth);
      squared += d * d;
    }
  }
  const double mse = squared / (double(f.width) * f.height * channels.size());
  const double psnr = mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
  EXPECT_GE(psnr, 40.0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CompositeMatchesMergedImage, ::testing::ValuesIn(documentsAt40Db()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return gtestName(p.param); });

// The documents saved without a real merged image, read from the manifest.
std::vector<std::string> documentsWithoutRealComposite() {
  std::vector<std::string> out;
  std::ifstream in(std::string(TESSAVANE_CORPUS_DIR) + "/manifest.tsv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, '\t')) f.push_back(cell);
    if (f.size() > 8 && f[8] == "no") out.push_back(f[0]);
  }
  return out;
}

class DocumentWithoutRealComposite : public ::testing::TestWithParam<std::string> {};

TEST_P(DocumentWithoutRealComposite, ConvertsFromItsLayers) {
  TempDir dir;
  auto doc = engine::Document::open(corpusFile(GetParam()));
  EXPECT_EQ(doc->info().hasRealMergedData, false);
  const std::string out = dir.file("out.png");
  const auto warnings = doc->saveAsPng(out);
  EXPECT_TRUE(std::filesystem::exists(out));

  // Not the blank stored image: a pixel differs from white or is
  // transparent, unless the conversion says what it left out.
  engine::MappedFile file(corpusFile(GetParam()));
  engine::PsdSections s = engine::readPsdSections(file);
  engine::prepareLayerComposite(file, s);
  std::vector<uint16_t> channels{0, 1, 2};
  if (s.info.hasMergedTransparency) channels.push_back(3);
  auto rows = engine::openLayerComposite(file, s, channels);
  std::vector<uint8_t> row(rows->format().rowBytes());
  bool blank = true;
  for (uint32_t y = 0; y < s.info.height; ++y) {
    rows->readRow(row.data());
    for (size_t i = 0; i < row.size() / channels.size() * 3; ++i) blank = blank && row[i] == 255;
    if (channels.size() == 4)
      for (size_t i = row.size() / 4 * 3; i < row.size(); ++i) blank = blank && row[i] == 255;
  }
  if (warnings.empty()) {
    EXPECT_FALSE(blank) << "the composite is blank white";
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, DocumentWithoutRealComposite, ::testing::ValuesIn(documentsWithoutRealComposite()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return gtestName(p.param); });

}  // namespace
}  // namespace compositetest
