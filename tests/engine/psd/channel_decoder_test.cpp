// The one channel decoder behind the merged image and layer channels: a
// layer channel in every compression and depth, read in any row order, and
// the damage the two tell apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/io/mapped_file.h"
#include "engine/psd/channel_rows.h"
#include "engine/psd/layer_records.h"
#include "engine/support/parsed_document.h"
#include "engine/support/temp_folder.h"

namespace enginetest {
namespace {

// A gray document of one channel: its merged image data is coded exactly
// as a layer channel's data after the compression field.
PsdBuilder oneChannel(uint16_t compression, uint16_t depth, uint32_t width, uint32_t height) {
  PsdBuilder b;
  b.mode = 1;
  b.channels = 1;
  b.compression = compression;
  b.depth = depth;
  b.width = width;
  b.height = height;
  b.fillPattern(width * 31 + depth);
  return b;
}

std::vector<uint8_t> row(const PsdBuilder& b, uint32_t y) {
  return {b.planes[0].begin() + long(y * b.rowBytes()), b.planes[0].begin() + long((y + 1) * b.rowBytes())};
}

// All rows of the channel, or the Error's message.
struct Outcome {
  std::vector<uint8_t> rows;
  std::string error;
};

// `data` (the builder's image data, damaged) as the document's merged image.
Outcome asMergedImage(const PsdBuilder& b, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> bytes = b.build();
  bytes.resize(bytes.size() - b.imageData().size());
  bytes.insert(bytes.end(), data.begin(), data.end());
  try {
    return {decodeRows(parse(bytes), {0}), ""};
  } catch (const engine::Error& e) {
    return {{}, e.what()};
  }
}

// `data` as the data of a layer channel of the same size.
Outcome asLayerChannel(const PsdBuilder& b, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> bytes{uint8_t(b.compression >> 8), uint8_t(b.compression)};
  bytes.insert(bytes.end(), data.begin(), data.end());
  try {
    engine::MappedFile file(bytes);
    engine::LayerChannel channel;
    channel.length = bytes.size();
    engine::ChannelRows rows(file, channel, b.width, b.height, b.depth, false);
    std::vector<uint8_t> out(rows.rowBytes() * b.height);
    for (uint32_t y = 0; y < b.height; ++y) rows.read(y, out.data() + y * rows.rowBytes());
    return {out, ""};
  } catch (const engine::Error& e) {
    return {{}, e.what()};
  }
}

TEST(ChannelDecoder, LayerChannelsDecodeEveryCompressionAndDepthInAnyRowOrder) {
  for (uint16_t compression : {0, 1, 2, 3})
    for (uint16_t depth : {8, 16, 32})
      for (uint32_t width : {1u, 13u, 300u}) {
        SCOPED_TRACE(testing::Message() << "compression " << compression << " depth " << depth << " width " << width);
        const PsdBuilder b = oneChannel(compression, depth, width, 6);
        std::vector<uint8_t> bytes{0, uint8_t(compression)};
        const std::vector<uint8_t> data = b.imageData();
        bytes.insert(bytes.end(), data.begin(), data.end());
        engine::MappedFile file(bytes);
        engine::LayerChannel channel;
        channel.length = bytes.size();
        engine::ChannelRows rows(file, channel, width, b.height, depth, false);
        ASSERT_EQ(rows.rowBytes(), b.rowBytes());
        std::vector<uint8_t> out(rows.rowBytes());
        // Forward with gaps, the same row again, then back up (which starts
        // the channel over).
        for (uint32_t y : {1u, 4u, 4u, 5u, 0u, 3u, 2u}) {
          rows.read(y, out.data());
          EXPECT_EQ(out, row(b, y)) << "row " << y;
        }
      }
}

TEST(ChannelDecoder, MappedLayerChannelsReadAgainAfterTheirPagesWentBack) {
  // Channels of a few MB in a mapped file: the pages behind the reader go
  // back to the system as it moves on, and at the end; reading again,
  // from the top, still gives the same rows.
  for (uint16_t compression : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "compression " << compression);
    const PsdBuilder b = oneChannel(compression, 8, 4000, 700);
    std::vector<uint8_t> bytes{0, uint8_t(compression)};
    const std::vector<uint8_t> data = b.imageData();
    bytes.insert(bytes.end(), data.begin(), data.end());
    TempFolder dir;
    engine::MappedFile file(psdwriter::writeFile(dir.file("channel"), bytes));
    engine::LayerChannel channel;
    channel.length = bytes.size();
    std::vector<uint8_t> out(b.rowBytes());
    for (int pass = 0; pass < 2; ++pass) {
      engine::ChannelRows rows(file, channel, b.width, b.height, 8, false);
      for (uint32_t y : {0u, 350u, 699u, 1u, 698u}) {
        rows.read(y, out.data());
        ASSERT_EQ(out, row(b, y)) << "pass " << pass << " row " << y;
      }
    }
  }
}

TEST(ChannelDecoder, LayerChannelsRefuseWhatNoWriterMakes) {
  const PsdBuilder b = oneChannel(0, 8, 8, 4);
  const auto refusal = [&](std::vector<uint8_t> bytes, uint16_t depth) -> std::string {
    try {
      engine::MappedFile file(bytes);
      engine::LayerChannel channel;
      channel.length = bytes.size();
      engine::ChannelRows rows(file, channel, 8, 4, depth, false);
    } catch (const engine::Error& e) {
      return e.what();
    }
    return "";
  };
  std::vector<uint8_t> raw{0, 0};
  const auto data = b.imageData();
  raw.insert(raw.end(), data.begin(), data.end());
  EXPECT_EQ(refusal(raw, 8), "");
  std::vector<uint8_t> unknown = raw;
  unknown[1] = 4;
  EXPECT_NE(refusal(unknown, 8).find("unknown compression 4"), std::string::npos);
  raw.pop_back();
  EXPECT_NE(refusal(raw, 8).find("shorter than its rows"), std::string::npos);
  EXPECT_NE(refusal({0, 3, 0x78, 0x9c}, 1).find("prediction on 1-bit samples"), std::string::npos);
  EXPECT_NE(refusal({0, 1, 0, 2}, 8).find("shorter than its row table"), std::string::npos);
  EXPECT_NE(refusal({0}, 8).find("is missing"), std::string::npos);
}

// The merged image is strict where layer channels are lenient, as the
// editor's documents need (channel_decoder.h).
TEST(ChannelDecoder, MergedImageAndLayerChannelsTellDamageApart) {
  {
    SCOPED_TRACE("an RLE row whose data ends early");
    const PsdBuilder b = oneChannel(1, 8, 16, 4);
    std::vector<uint8_t> data = b.imageData();
    data[0] = 0, data[1] = 2;  // row 0: two bytes, a literal of one byte
    data[2 * b.height] = 0;
    const uint8_t kept = data[2 * b.height + 1];
    EXPECT_NE(asMergedImage(b, data).error.find("RLE row 0 of channel 0"), std::string::npos);
    const Outcome layer = asLayerChannel(b, data);
    ASSERT_EQ(layer.error, "");
    std::vector<uint8_t> first(b.rowBytes(), 0);
    first[0] = kept;
    EXPECT_EQ(std::vector<uint8_t>(layer.rows.begin(), layer.rows.begin() + long(b.rowBytes())), first);
  }
  {
    SCOPED_TRACE("a damaged checksum after the last row");
    const PsdBuilder b = oneChannel(2, 8, 16, 4);
    std::vector<uint8_t> data = b.imageData();
    data.back() ^= 0xff;
    EXPECT_NE(asMergedImage(b, data).error.find("the merged image's ZIP data is corrupt"), std::string::npos);
    const Outcome layer = asLayerChannel(b, data);
    EXPECT_EQ(layer.error, "");
    EXPECT_EQ(layer.rows, b.planes[0]);
  }
  {
    SCOPED_TRACE("a zlib stream that ends before the last row");
    const PsdBuilder b = oneChannel(3, 16, 16, 4);
    std::vector<uint8_t> data = b.imageData();
    data.resize(data.size() / 2);
    EXPECT_NE(asMergedImage(b, data).error.find("the merged image's ZIP data ends before the last row"),
              std::string::npos);
    EXPECT_NE(asLayerChannel(b, data).error.find("a layer's channel data ends before its last row"), std::string::npos);
  }
}

}  // namespace
}  // namespace enginetest
