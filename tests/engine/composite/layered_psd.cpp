/*
 * Serialises a LayeredPsd description into the bytes of a layered PSD document for the
 * compositor's tests. build writes the header, a single image resource holding the real-merged
 * flag, then every layer record followed by all layers' channel data, the global blocks and a
 * white merged image. encodeChannel turns one channel's samples into the layer's chosen
 * compression, and block wraps tagged data with its signature, key and padded length. vectorMask
 * and solidColorSettings produce data for tagged blocks a caller attaches, and writeFile saves the
 * result.
 */
#include "engine/composite/layered_psd.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace compositetest {
namespace {

// All integers are big-endian: put8 keeps only the low byte, so put32(0x01020304) appends 01 02 03
// 04.
void put8(std::vector<uint8_t>& o, uint32_t v) { o.push_back(static_cast<uint8_t>(v)); }
void put16(std::vector<uint8_t>& o, uint32_t v) {
  put8(o, v >> 8);
  put8(o, v);
}
void put32(std::vector<uint8_t>& o, uint32_t v) {
  put16(o, v >> 16);
  put16(o, v);
}
void putKey(std::vector<uint8_t>& o, const std::string& key) {
  if (key.size() != 4) throw std::logic_error("keys have four characters");
  o.insert(o.end(), key.begin(), key.end());
}
void append(std::vector<uint8_t>& o, const std::vector<uint8_t>& v) { o.insert(o.end(), v.begin(), v.end()); }

// Runs of 2 to 128 equal bytes become a header of 257 minus the run length plus the byte; other
// bytes become literals of up to 128, with a header of length minus one. Row {7,7,7,1,2} becomes
// 254,7 then 1,1,2.
std::vector<uint8_t> packBits(const uint8_t* row, size_t n) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 2) {
      out.push_back(static_cast<uint8_t>(257 - run));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    size_t lit = 1;
    while (i + lit < n && lit < 128 && !(i + lit + 1 < n && row[i + lit] == row[i + lit + 1])) ++lit;
    out.push_back(static_cast<uint8_t>(lit - 1));
    out.insert(out.end(), row + i, row + i + lit);
    i += lit;
  }
  return out;
}

// The buffer starts at compressBound's worst case and is cut to the size compress reports, giving
// a zlib stream.
std::vector<uint8_t> deflate(const std::vector<uint8_t>& in) {
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  std::vector<uint8_t> out(size);
  if (compress(out.data(), &size, in.data(), static_cast<uLong>(in.size())) != Z_OK) throw std::runtime_error("zlib");
  out.resize(size);
  return out;
}

// One channel's data, compression field first.
std::vector<uint8_t> encodeChannel(const std::vector<uint16_t>& samples, uint32_t width, uint32_t height,
                                   uint16_t depth, uint16_t compression) {
  // Mask and layer rectangles must match their sample counts exactly, or the record's sizes would
  // be wrong.
  if (samples.size() != size_t{width} * height) throw std::logic_error("channel size does not match its rect");
  // Depth 8 writes one byte per sample, and depth 16 writes two, high byte first.
  const size_t bytes = depth / 8;
  std::vector<uint8_t> raw;
  for (uint16_t v : samples) {
    if (bytes == 2) put8(raw, v >> 8);
    put8(raw, v);
  }
  const size_t rowBytes = width * bytes;
  std::vector<uint8_t> out;
  put16(out, compression);
  switch (compression) {
    case 0:
      append(out, raw);
      break;
    // Each row is packed separately, and all row byte counts come before any row's data.
    case 1: {
      std::vector<std::vector<uint8_t>> rows;
      for (uint32_t y = 0; y < height; ++y) rows.push_back(packBits(raw.data() + y * rowBytes, rowBytes));
      for (const auto& r : rows) put16(out, static_cast<uint32_t>(r.size()));
      for (const auto& r : rows) append(out, r);
      break;
    }
    case 2:
      append(out, deflate(raw));
      break;
    // Any other value, such as 3, stores each sample minus its left neighbour, then deflates the
    // result. Column 0 is kept, and 8-bit row {10,12,15} becomes {10,2,3}. Differences are read
    // from the untouched raw copy and wrap modulo the sample size.
    default: {
      std::vector<uint8_t> delta = raw;
      for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = delta.data() + y * rowBytes;
        const uint8_t* src = raw.data() + y * rowBytes;
        for (uint32_t x = width; x-- > 1;) {
          if (bytes == 1) {
            row[x] = static_cast<uint8_t>(src[x] - src[x - 1]);
          } else {
            const uint16_t d = static_cast<uint16_t>((src[2 * x] << 8 | src[2 * x + 1]) -
                                                     (src[2 * x - 2] << 8 | src[2 * x - 1]));
            row[2 * x] = static_cast<uint8_t>(d >> 8);
            row[2 * x + 1] = static_cast<uint8_t>(d);
          }
        }
      }
      append(out, deflate(delta));
    }
  }
  return out;
}

// The data is zero-padded to a multiple of four and the padded length is written, so a one-byte
// iOpa block has length 4.
std::vector<uint8_t> block(const std::string& key, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> o;
  putKey(o, "8BIM");
  putKey(o, key);
  std::vector<uint8_t> padded = data;
  while (padded.size() % 4) padded.push_back(0);
  put32(o, static_cast<uint32_t>(padded.size()));
  append(o, padded);
  return o;
}

}  // namespace

// One channel is made per colour value, with width times height samples each, and an alpha channel
// is always appended. Callers wanting no alpha must clear the flag and pop it.
Layer LayeredPsd::solid(const Rect& rect, std::vector<uint16_t> color, uint16_t alpha) const {
  Layer l;
  l.rect = rect;
  const size_t n = size_t(rect.bottom - rect.top) * size_t(rect.right - rect.left);
  for (uint16_t c : color) l.channels.emplace_back(n, c);
  l.channels.emplace_back(n, alpha);
  return l;
}

std::vector<uint8_t> LayeredPsd::build() const {
  std::vector<uint8_t> o;
  putKey(o, "8BPS");
  // Version 1 is followed by six reserved zero bytes. The channel count is only the colour
  // channels, never an alpha.
  put16(o, 1);
  o.insert(o.end(), 6, 0);
  put16(o, colors());
  put32(o, height);
  put32(o, width);
  put16(o, depth);
  put16(o, mode);
  put32(o, 0);  // colour mode data

  // Resource 1057 carries the realMerged flag. Its data is 4+1+4+4+4 = 17 bytes, padded to 18 to
  // keep it even.
  std::vector<uint8_t> resources;
  putKey(resources, "8BIM");
  put16(resources, 1057);
  put16(resources, 0);  // empty name, padded
  std::vector<uint8_t> version;
  put32(version, 1);
  put8(version, realMerged ? 1 : 0);
  put32(version, 0);
  put32(version, 0);
  put32(version, 1);
  if (version.size() % 2) version.push_back(0);
  put32(resources, static_cast<uint32_t>(version.size()));
  append(resources, version);
  put32(o, static_cast<uint32_t>(resources.size()));
  append(o, resources);

  std::vector<uint8_t> records, channelData;
  // Channel data is gathered separately, so every record precedes all channel data, in the same
  // layer order.
  put16(records, static_cast<uint32_t>(layers.size()));
  for (const Layer& l : layers) {
    const uint32_t w = static_cast<uint32_t>(l.rect.right - l.rect.left), h = static_cast<uint32_t>(l.rect.bottom - l.rect.top);
    std::vector<std::pair<int16_t, std::vector<uint8_t>>> channels;
    // Only pixel layers write colour channels, numbered 0 upward, with the last one id -1 when
    // alpha is set. Every mask adds a channel with id -2.
    if (l.kind == Layer::Kind::Pixels) {
      for (size_t c = 0; c < l.channels.size(); ++c) {
        const bool isAlpha = l.alpha && c + 1 == l.channels.size();
        channels.emplace_back(isAlpha ? -1 : static_cast<int16_t>(c), encodeChannel(l.channels[c], w, h, depth, l.compression));
      }
    }
    for (const Mask& m : l.masks)
      channels.emplace_back(-2, encodeChannel(m.samples, static_cast<uint32_t>(m.rect.right - m.rect.left),
                                              static_cast<uint32_t>(m.rect.bottom - m.rect.top), depth, l.compression));
    put32(records, static_cast<uint32_t>(l.rect.top));
    put32(records, static_cast<uint32_t>(l.rect.left));
    put32(records, static_cast<uint32_t>(l.rect.bottom));
    put32(records, static_cast<uint32_t>(l.rect.right));
    put16(records, static_cast<uint32_t>(channels.size()));
    for (const auto& [id, data] : channels) {
      put16(records, static_cast<uint16_t>(id));
      put32(records, static_cast<uint32_t>(data.size()));
      append(channelData, data);
    }
    putKey(records, "8BIM");
    // A group-end record takes the group's blend key unless it is "pass", in which case it takes
    // blendKey. The section block below always writes groupBlendKey.
    putKey(records, l.kind == Layer::Kind::GroupEnd && l.groupBlendKey != "pass" ? l.groupBlendKey : l.blendKey);
    put8(records, l.opacity);
    put8(records, l.clipped ? 1 : 0);
    // Bit 1 marks the layer hidden, and bit 3 is always set.
    put8(records, (l.hidden ? 2 : 0) | 8);
    put8(records, 0);

    std::vector<uint8_t> extra;
    // Only the first mask's parameters are described here, although each mask contributes a
    // channel.
    if (l.masks.empty()) {
      put32(extra, 0);
    } else {
      const Mask& m = l.masks[0];
      const bool params = m.density >= 0 || m.feather > 0 || m.vectorDensity >= 0 || m.vectorFeather > 0;
      const auto putDouble = [&](std::vector<uint8_t>& out, double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        put32(out, static_cast<uint32_t>(bits >> 32));
        put32(out, static_cast<uint32_t>(bits));
      };
      std::vector<uint8_t> data;
      put32(data, static_cast<uint32_t>(m.rect.top));
      put32(data, static_cast<uint32_t>(m.rect.left));
      put32(data, static_cast<uint32_t>(m.rect.bottom));
      put32(data, static_cast<uint32_t>(m.rect.right));
      put8(data, m.defaultColor);
      put8(data, (m.disabled ? 2 : 0) | (m.fromVector ? 8 : 0) | (params ? 16 : 0));
      if (params) {
        // Which parameters follow: user density and feather, vector density and feather.
        put8(data, (m.density >= 0 ? 1 : 0) | (m.feather > 0 ? 2 : 0) | (m.vectorDensity >= 0 ? 4 : 0) |
                       (m.vectorFeather > 0 ? 8 : 0));
        if (m.density >= 0) put8(data, static_cast<uint32_t>(m.density));
        if (m.feather > 0) putDouble(data, m.feather);
        if (m.vectorDensity >= 0) put8(data, static_cast<uint32_t>(m.vectorDensity));
        if (m.vectorFeather > 0) putDouble(data, m.vectorFeather);
      }
      while (data.size() < 20 || data.size() % 2) data.push_back(0);
      put32(extra, static_cast<uint32_t>(data.size()));
      append(extra, data);
    }
    put32(extra, 0);  // blending ranges
    // The name is a length byte and its characters, padded to four from that byte, so "Layer"
    // takes 1+5 = 6 bytes, padded to 8.
    const size_t nameStart = extra.size();
    put8(extra, static_cast<uint32_t>(l.name.size()));
    extra.insert(extra.end(), l.name.begin(), l.name.end());
    while ((extra.size() - nameStart) % 4) extra.push_back(0);
    // A divider is written as type 3 for a group start and type 1 for a group end.
    if (l.kind != Layer::Kind::Pixels) {
      std::vector<uint8_t> section;
      put32(section, l.kind == Layer::Kind::GroupStart ? 3 : 1);
      putKey(section, "8BIM");
      putKey(section, l.kind == Layer::Kind::GroupEnd ? l.groupBlendKey : "norm");
      append(extra, block("lsct", section));
    }
    if (l.fillOpacity >= 0) append(extra, block("iOpa", {static_cast<uint8_t>(l.fillOpacity)}));
    if (!l.effectsBlock.empty()) append(extra, block("lfx2", l.effectsBlock));
    if (l.interiorAsGroup) append(extra, block("infx", {1, 0, 0, 0}));
    if (l.knockout >= 0) append(extra, block("knko", {static_cast<uint8_t>(l.knockout), 0, 0, 0}));
    // This can add a second lfx2 block after effectsBlock's, holding a fixed descriptor text.
    if (l.effects) {
      const std::string d = "masterFXSwitchbool\x01 enabbool\x01";
      append(extra, block("lfx2", std::vector<uint8_t>(d.begin(), d.end())));
    }
    // Caller-supplied blocks come last, in their given order and with any key.
    for (const auto& [key, data] : l.blocks) append(extra, block(key, data));
    put32(records, static_cast<uint32_t>(extra.size()));
    append(records, extra);
  }
  // The records and channel data are padded to even length and length-prefixed. An empty global
  // mask section follows, then globalBlocks unchanged.
  std::vector<uint8_t> layerInfo = records;
  append(layerInfo, channelData);
  if (layerInfo.size() % 2) layerInfo.push_back(0);
  std::vector<uint8_t> section;
  put32(section, static_cast<uint32_t>(layerInfo.size()));
  append(section, layerInfo);
  put32(section, 0);  // global layer mask info
  append(section, globalBlocks);
  put32(o, static_cast<uint32_t>(section.size()));
  append(o, section);

  // Compression 0 is followed by 0xFF bytes for every colour channel of the canvas.
  put16(o, 0);  // raw merged image: white
  o.insert(o.end(), size_t{width} * height * (depth / 8) * colors(), 0xFF);
  return o;
}

// The fixed header is a version, flags, a subpath record with the knot count and 22 zero bytes.
// Each knot writes the same point three times, so its control points sit on the anchor and edges
// are straight.
std::vector<uint8_t> vectorMask(const std::vector<std::pair<double, double>>& points) {
  std::vector<uint8_t> o;
  const auto put = [&o](uint64_t v, int bytes) {
    for (int b = bytes - 1; b >= 0; --b) o.push_back(static_cast<uint8_t>(v >> (8 * b)));
  };
  put(3, 4);  // version
  put(0, 4);  // flags
  put(0, 2);  // closed subpath
  put(points.size(), 2);
  o.insert(o.end(), 22, 0);
  for (const auto& [x, y] : points) {
    put(1, 2);
    for (int i = 0; i < 3; ++i) {
      // Fractions are 8.24 fixed point with y before x, so 0.5 becomes 8388608.
      put(static_cast<uint32_t>(y * 16777216.0), 4);
      put(static_cast<uint32_t>(x * 16777216.0), 4);
    }
  }
  return o;
}

// After descriptor version 16, each item is its four-character key, "doub" and the double's eight
// bytes, high byte first. Keys must be exactly four characters, spaces included.
std::vector<uint8_t> solidColorSettings(double r, double g, double b) {
  std::vector<uint8_t> data;
  put32(data, 16);  // descriptor version
  const auto item = [&data](const char* key, double v) {
    for (const char* text : {key, "doub"})
      for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(text[i]));
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int k = 7; k >= 0; --k) data.push_back(static_cast<uint8_t>(bits >> (8 * k)));
  };
  item("Rd  ", r);
  item("Grn ", g);
  item("Bl  ", b);
  return data;
}

// Throws when the file cannot be opened or written, and otherwise returns the path so calls can be
// nested.
std::string writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
  return path;
}

}  // namespace compositetest
