// Every real document of the corpus: the reader must see what the manifest
// says, and decode the merged image to the same bytes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/corpus_manifest.h"
#include "engine/error.h"
#include "engine/io/mapped_file.h"
#include "engine/psd/merged_image.h"
#include "engine/psd/psd_sections.h"
#include "engine/sha256.h"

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

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusDocument, ::testing::ValuesIn(readManifest()),
                         [](const ::testing::TestParamInfo<ManifestRow>& p) { return testName(p.param); });

}  // namespace
}  // namespace enginetest
