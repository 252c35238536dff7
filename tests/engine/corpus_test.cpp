// Every real document of the corpus: the reader must see what the manifest
// says, and decode the merged image to the same bytes.
#include "support/corpus.h"
#include <gtest/gtest.h>

#include <vector>

#include <cmath>

#include "engine/base/error.h"
#include "engine/color/row_converter.h"
#include "engine/document.h"
#include "engine/io/mapped_file.h"
#include "engine/psd/merged_image.h"
#include "engine/psd/psd_sections.h"
#include "engine/support/corpus_manifest.h"
#include "engine/support/sha256.h"
#include "engine/support/temp_folder.h"

namespace enginetest {
namespace {

class CorpusDocument : public ::testing::TestWithParam<ManifestRow> {};

// Hashes channel after channel, as the manifest does, one channel per pass
// so no whole plane is held.
std::string mergedHash(const engine::MappedFile& file, const engine::PsdSections& s) {
  Sha256 sha;
  for (uint16_t c = 0; c < s.info.channels; ++c) {
    auto rows = engine::openMergedImage(file, s, {c});
    std::vector<uint8_t> row(rows->format().rowBytes());
    for (uint32_t y = 0; y < s.info.height; ++y) {
      rows->readRow(row.data());
      sha.update(row.data(), row.size());
    }
  }
  return sha.hexDigest();
}

TEST_P(CorpusDocument, ReadsHeaderSectionsAndMergedImage) {
  const ManifestRow& m = GetParam();
  const std::string path = corpusDir() + "/files/" + m.file;
  if (!m.known) {
    // The independent decoder failed on these: decode or fail with a message.
    try {
      engine::MappedFile file(path);
      const auto s = engine::readPsdSections(file);
      mergedHash(file, s);
    } catch (const engine::Error& e) {
      EXPECT_GT(std::string(e.what()).size(), 10u);
    }
    return;
  }
  engine::MappedFile file(path);
  const auto s = engine::readPsdSections(file);
  const auto& info = s.info;
  EXPECT_EQ(info.version, m.version);
  EXPECT_EQ(static_cast<int>(info.mode), m.mode);
  EXPECT_EQ(info.depth, m.depth);
  EXPECT_EQ(info.channels, m.channels);
  EXPECT_EQ(info.width, uint32_t(m.width));
  EXPECT_EQ(info.height, uint32_t(m.height));
  EXPECT_EQ(static_cast<int>(info.compression), m.compression);
  if (m.file == "cmyk-spot.psd") {
    // The manifest's decoder takes the first extra channel of a document
    // without a layer section as transparency; this one's three extra
    // channels are named spot inks (alpha names and display info), so none
    // is transparency.
    EXPECT_FALSE(info.hasMergedTransparency);
  } else {
    EXPECT_EQ(info.hasMergedTransparency, m.transparency);
  }
  // The manifest counts layers and groups; the layer records also hold the
  // hidden markers that close groups, so only "has layers" is comparable.
  EXPECT_EQ(info.layerCount > 0, m.layers > 0);
  const std::string real = !info.hasRealMergedData ? "unknown" : *info.hasRealMergedData ? "yes" : "no";
  EXPECT_EQ(real, m.realMerged);
  EXPECT_EQ(mergedHash(file, s), m.mergedSha256);
}

// What the PNG rows must hold for a gray, RGB or indexed document: the
// merged samples, interleaved, with the white matte removed where there is
// transparency (rounded to nearest).
std::vector<uint8_t> expectedPngRow(const std::vector<uint8_t>& planar, const engine::RowFormat& f, unsigned colors,
                                    bool alpha) {
  const unsigned bytes = f.depth / 8;
  const double max = bytes == 1 ? 255.0 : 65535.0;
  const size_t plane = f.channelRowBytes();
  auto sample = [&](unsigned c, uint32_t x) {
    const uint8_t* p = planar.data() + c * plane + x * bytes;
    return bytes == 1 ? double(p[0]) : double(p[0] << 8 | p[1]);
  };
  std::vector<uint8_t> out;
  for (uint32_t x = 0; x < f.width; ++x) {
    const double a = alpha ? sample(colors, x) : max;
    for (unsigned c = 0; c <= colors; ++c) {
      if (c == colors && !alpha) break;
      double v = sample(c, x);
      if (c < colors && a < max) {
        v = a == 0 ? 0 : std::lround((v * max - (max - a) * max) / a);
        v = std::clamp(v, 0.0, max);
      }
      const auto iv = static_cast<uint32_t>(v);
      if (bytes == 2) out.push_back(static_cast<uint8_t>(iv >> 8));
      out.push_back(static_cast<uint8_t>(iv));
    }
  }
  return out;
}

bool keepsStoredSamples(const ManifestRow& m) {
  return m.known && m.realMerged != "no" && (m.depth == 8 || m.depth == 16) &&
         (m.mode == 1 || m.mode == 2 || m.mode == 3);
}

// For gray, RGB and indexed documents the PNG rows are the merged image
// itself (unblended); every other document must convert or, without a real
// composite, refuse with the re-save advice.
TEST_P(CorpusDocument, ConvertsToPng) {
  const ManifestRow& m = GetParam();
  const std::string path = corpusDir() + "/files/" + m.file;
  if (!m.known) return;  // covered above
  if (keepsStoredSamples(m)) {
    engine::MappedFile file(path);
    const auto s = engine::readPsdSections(file);
    engine::RowConverter converter(s, file);
    const unsigned colors = m.mode == 3 ? 3 : 1;
    std::vector<uint16_t> channels;
    for (uint16_t c = 0; c < colors; ++c) channels.push_back(c);
    if (s.info.hasMergedTransparency) channels.push_back(colors);
    ASSERT_EQ(converter.sourceChannels(), channels);
    auto rows = engine::openMergedImage(file, s, channels);
    std::vector<uint8_t> planar(rows->format().rowBytes());
    std::vector<uint8_t> png(engine::pngRowBytes(s.info.width, converter.spec()));
    for (uint32_t y = 0; y < s.info.height; ++y) {
      rows->readRow(planar.data());
      converter.convert(planar.data(), png.data());
      ASSERT_EQ(png, expectedPngRow(planar, rows->format(), colors, s.info.hasMergedTransparency)) << "row " << y;
    }
  }
  TempFolder out;
  auto doc = engine::Document::open(path);
  doc->saveAsPng(out.file("out.png"));
  EXPECT_EQ(out.entries(), std::vector<std::string>{"out.png"});
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusDocument, ::testing::ValuesIn(readManifest()),
                         [](const ::testing::TestParamInfo<ManifestRow>& p) { return testName(p.param); });
TESSAVANE_CORPUS_SUITE(CorpusDocument);

}  // namespace
}  // namespace enginetest
