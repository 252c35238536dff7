// The merged-image row sources on synthetic documents: every compression,
// depth, PSD and PSB, widths that do not fill a byte or a run.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/support/parsed_document.h"
#include "engine/support/temp_folder.h"

namespace enginetest {
namespace {

std::vector<uint8_t> expectedRows(const PsdBuilder& b, const std::vector<uint16_t>& channels) {
  std::vector<uint8_t> out;
  for (uint32_t y = 0; y < b.height; ++y)
    for (uint16_t c : channels)
      out.insert(out.end(), b.planes[c].begin() + y * b.rowBytes(), b.planes[c].begin() + (y + 1) * b.rowBytes());
  return out;
}

TEST(MergedImage, DecodesEveryCompressionDepthAndVersion) {
  for (uint16_t version : {1, 2})
    for (uint16_t compression : {0, 1, 2, 3})
      for (uint16_t depth : {1, 8, 16, 32})
        for (uint32_t width : {1u, 7u, 33u, 300u}) {
          if (depth == 1 && compression == 3) continue;  // prediction has no 1-bit form
          PsdBuilder b;
          b.version = version;
          b.compression = compression;
          b.depth = depth;
          b.width = width;
          b.height = 5;
          b.mode = depth == 1 ? 0 : 3;
          b.channels = depth == 1 ? 1 : 4;
          b.fillPattern(width + depth);
          SCOPED_TRACE(testing::Message() << "version " << version << " compression " << compression << " depth "
                                          << depth << " width " << width);
          const auto doc = parse(b.build());
          std::vector<uint16_t> all;
          for (uint16_t c = 0; c < b.channels; ++c) all.push_back(c);
          EXPECT_EQ(decodeRows(doc, all), expectedRows(b, all));
        }
}

// Rows are copied out of the file on disk (not read in the mapping): the
// rows yielded between skipped ones are those the document holds.
TEST(MergedImage, RowsCopiedOutOfTheFileEqualThoseReadInTheMapping) {
  TempFolder folder;
  for (uint16_t version : {1, 2})
    for (uint16_t compression : {0, 1}) {
      PsdBuilder b;
      b.version = version;
      b.compression = compression;
      b.width = 37;
      b.height = 11;
      b.channels = 3;
      b.fillPattern(7);
      SCOPED_TRACE(testing::Message() << "version " << version << " compression " << compression);
      const std::vector<uint8_t> bytes = b.build();
      const std::string path = folder.file("doc.psd");
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      const engine::MappedFile file(path);
      const engine::PsdSections sections = engine::readPsdSections(file);
      const std::vector<uint16_t> channels = {2, 0};
      auto rows = engine::openMergedImage(file, sections, channels);
      const std::vector<uint8_t> expected = expectedRows(b, channels);
      const size_t rowBytes = b.rowBytes() * channels.size();
      std::vector<uint8_t> row(rowBytes);
      for (uint32_t y = 0; y < b.height; y += 3) {
        if (y > 0) rows->skipRows(2);
        rows->readRow(row.data());
        EXPECT_EQ(row, std::vector<uint8_t>(expected.begin() + y * rowBytes, expected.begin() + (y + 1) * rowBytes))
            << "row " << y;
      }
      EXPECT_NO_THROW(file.checkUnchanged());
    }
}

TEST(MergedImage, YieldsRequestedChannelsInRequestedOrder) {
  for (uint16_t compression : {0, 1, 2, 3}) {
    PsdBuilder b;
    b.compression = compression;
    b.width = 9;
    b.height = 4;
    b.channels = 5;
    b.fillPattern(3);
    SCOPED_TRACE(compression);
    const auto doc = parse(b.build());
    EXPECT_EQ(decodeRows(doc, {4, 0, 2}), expectedRows(b, {4, 0, 2}));
    EXPECT_EQ(decodeRows(doc, {}), std::vector<uint8_t>{});
  }
}

TEST(MergedImage, AcceptsOneZipStreamPerPlane) {
  PsdBuilder b;
  b.compression = 3;
  b.depth = 16;
  b.zipStreamPerPlane = true;
  b.width = 17;
  b.height = 6;
  b.fillPattern(9);
  const auto doc = parse(b.build());
  EXPECT_EQ(decodeRows(doc, {0, 1, 2}), expectedRows(b, {0, 1, 2}));
}

TEST(MergedImage, PsbRleUsesFourByteRowCounts) {
  // A row longer than 65535 bytes after packing needs the PSB's 4-byte count.
  PsdBuilder b;
  b.version = 2;
  b.compression = 1;
  b.width = 70000;
  b.height = 2;
  b.channels = 3;
  b.fillPattern(5);
  for (auto& p : b.planes)
    for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t(i * 7919 % 251);  // no runs: packs larger than 65535
  ASSERT_GT(packBits(b.planes[0].data(), b.rowBytes()).size(), 65535u);
  const auto doc = parse(b.build());
  EXPECT_EQ(decodeRows(doc, {0, 1, 2}), expectedRows(b, {0, 1, 2}));
}

}  // namespace
}  // namespace enginetest
