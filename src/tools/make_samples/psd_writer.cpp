#include "tools/make_samples/psd_writer.h"

#include "psd_writer/byte_writer.h"
#include "psd_writer/packbits.h"

#include <stdexcept>
#include <string_view>

namespace make_samples {
namespace {

constexpr std::string_view kWriterName = "Tessavane sample maker";

int colorChannelsOf(ColorMode mode) {
  switch (mode) {
    case ColorMode::Grayscale: return 1;
    case ColorMode::Rgb: return 3;
    case ColorMode::Cmyk: return 4;
  }
  return 0;
}

// The bytes of one row of samples at the document's depth.
std::vector<uint8_t> rowBytes(const Plane& plane, size_t row, size_t width, uint16_t depth) {
  std::vector<uint8_t> out;
  out.reserve(width * (depth / 8));
  for (size_t x = 0; x < width; ++x) {
    const uint16_t v = plane[row * width + x];
    if (depth == 16) out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
  }
  return out;
}

// Compressed rows of one channel and their byte counts.
struct EncodedChannel {
  std::vector<uint16_t> rowLengths;
  std::vector<uint8_t> data;
};

EncodedChannel encode(const Plane& plane, size_t width, size_t height, uint16_t depth,
                      Compression compression) {
  if (plane.size() != width * height) throw std::invalid_argument("a plane does not fit its size");
  EncodedChannel out;
  for (size_t y = 0; y < height; ++y) {
    std::vector<uint8_t> row = rowBytes(plane, y, width, depth);
    if (compression == Compression::Rle) row = packBits(row.data(), row.size());
    if (row.size() > 0xFFFF) throw std::invalid_argument("a row is too long for the RLE table");
    out.rowLengths.push_back(static_cast<uint16_t>(row.size()));
    out.data.insert(out.data.end(), row.begin(), row.end());
  }
  return out;
}

// One channel of a layer: its own compression field, the row table, the rows.
std::vector<uint8_t> layerChannelData(const Plane& plane, size_t width, size_t height, uint16_t depth,
                                      Compression compression) {
  const EncodedChannel encoded = encode(plane, width, height, depth, compression);
  ByteWriter w;
  w.u16(static_cast<uint16_t>(compression));
  if (compression == Compression::Rle) {
    for (uint16_t n : encoded.rowLengths) w.u16(n);
  }
  w.append(encoded.data);
  return w.take();
}

void resource(ByteWriter& w, uint16_t id, const std::vector<uint8_t>& data) {
  w.text("8BIM");
  w.u16(id);
  w.u16(0);  // empty Pascal name, padded to an even length
  w.u32(static_cast<uint32_t>(data.size()));
  w.append(data);
  if (data.size() % 2 != 0) w.u8(0);
}

void unicodeString(ByteWriter& w, std::string_view ascii) {
  w.u32(static_cast<uint32_t>(ascii.size()));
  for (char c : ascii) w.u16(static_cast<uint8_t>(c));
}

void writeImageResources(ByteWriter& w, const PsdDocument& d) {
  const size_t field = w.lengthField();
  ByteWriter resolution;
  for (int axis = 0; axis < 2; ++axis) {
    resolution.u32(d.resolution << 16);  // fixed point 16.16
    resolution.u16(1);                   // shown in pixels per inch
    resolution.u16(1);                   // sizes shown in inches
  }
  resource(w, 1005, resolution.bytes());

  ByteWriter version;
  version.u32(1);
  version.u8(1);  // the merged image is a real rendering of the layers
  unicodeString(version, kWriterName);
  unicodeString(version, kWriterName);
  version.u32(1);
  resource(w, 1057, version.bytes());

  if (!d.iccProfile.empty()) resource(w, 1039, d.iccProfile);
  w.patchLength(field);
}

void writeLayerRecord(ByteWriter& w, const Layer& layer, const std::vector<std::vector<uint8_t>>& data) {
  w.i32(layer.top);
  w.i32(layer.left);
  w.i32(layer.bottom);
  w.i32(layer.right);
  w.u16(static_cast<uint16_t>(layer.channels.size()));
  for (size_t c = 0; c < layer.channels.size(); ++c) {
    w.i16(layer.channelIds[c]);
    w.u32(static_cast<uint32_t>(data[c].size()));
  }
  w.text("8BIM");
  w.text("norm");
  w.u8(layer.opacity);
  w.u8(0);     // not clipped
  w.u8(0x08);  // visible; written by a version that knows the flags
  w.u8(0);
  const size_t extra = w.lengthField();
  w.u32(0);  // no layer mask
  w.u32(0);  // no blending ranges
  const size_t nameStart = w.size();
  w.u8(static_cast<uint8_t>(layer.name.size()));
  w.text(layer.name);
  w.padFrom(nameStart, 4);
  w.patchLength(extra);
}

void writeLayerAndMaskInfo(ByteWriter& w, const PsdDocument& d) {
  const size_t section = w.lengthField();
  if (!d.layers.empty()) {
    const size_t info = w.lengthField();
    const int16_t count = static_cast<int16_t>(d.layers.size());
    w.i16(d.mergedTransparency ? static_cast<int16_t>(-count) : count);
    std::vector<std::vector<std::vector<uint8_t>>> data;
    for (const Layer& layer : d.layers) {
      if (layer.channelIds.size() != layer.channels.size())
        throw std::invalid_argument("a layer's channel ids do not match its channels");
      if (layer.bottom < layer.top || layer.right < layer.left)
        throw std::invalid_argument("a layer's bounds are upside down");
      const auto width = static_cast<size_t>(layer.right - layer.left);
      const auto height = static_cast<size_t>(layer.bottom - layer.top);
      auto& channels = data.emplace_back();
      for (const Plane& plane : layer.channels) {
        channels.push_back(layerChannelData(plane, width, height, d.depth, d.compression));
      }
      writeLayerRecord(w, layer, channels);
    }
    for (const auto& channels : data) {
      for (const auto& bytes : channels) w.append(bytes);
    }
    w.padFrom(info + 4, 2);
    w.patchLength(info);
    w.u32(0);  // no global layer mask
  }
  w.patchLength(section);
}

void writeMergedImage(ByteWriter& w, const PsdDocument& d) {
  w.u16(static_cast<uint16_t>(d.compression));
  std::vector<EncodedChannel> channels;
  for (const Plane& plane : d.merged) {
    channels.push_back(encode(plane, d.width, d.height, d.depth, d.compression));
  }
  if (d.compression == Compression::Rle) {
    for (const EncodedChannel& c : channels) {
      for (uint16_t n : c.rowLengths) w.u16(n);
    }
  }
  for (const EncodedChannel& c : channels) w.append(c.data);
}

}  // namespace

std::vector<uint8_t> writePsd(const PsdDocument& d) {
  const size_t expectedChannels = colorChannelsOf(d.mode) + (d.mergedTransparency ? 1u : 0u);
  if (d.merged.size() != expectedChannels)
    throw std::invalid_argument("the merged image has the wrong number of channels");
  if (d.depth != 8 && d.depth != 16) throw std::invalid_argument("only 8 and 16 bits are written");
  if (d.width == 0 || d.height == 0) throw std::invalid_argument("the picture is empty");
  // Layers of deeper documents belong in a tagged block of their own, which
  // this writer does not make.
  if (!d.layers.empty() && d.depth != 8) throw std::invalid_argument("layers are written at 8 bits only");

  ByteWriter w;
  w.text("8BPS");
  w.u16(1);
  w.zeros(6);
  w.u16(static_cast<uint16_t>(expectedChannels));
  w.u32(d.height);
  w.u32(d.width);
  w.u16(d.depth);
  w.u16(static_cast<uint16_t>(d.mode));
  w.u32(0);  // no colour-mode data
  writeImageResources(w, d);
  writeLayerAndMaskInfo(w, d);
  writeMergedImage(w, d);
  return w.take();
}

}  // namespace make_samples
