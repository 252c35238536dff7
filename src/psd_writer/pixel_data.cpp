#include "psd_writer/pixel_data.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "psd_writer/packbits.h"

namespace psdwriter {
namespace {

std::vector<uint8_t> deflate(const std::vector<uint8_t>& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
    throw std::runtime_error("zlib could not compress");
  out.resize(size);
  return out;
}

// Delta-codes one row as "ZIP with prediction" stores it.
void predictRow(uint8_t* row, uint32_t width, uint16_t depth) {
  if (width == 0) return;
  if (depth == 8) {
    for (uint32_t x = width - 1; x >= 1; --x) row[x] = static_cast<uint8_t>(row[x] - row[x - 1]);
  } else if (depth == 16) {
    for (uint32_t x = width - 1; x >= 1; --x) {
      const auto cur = static_cast<uint16_t>(row[2 * x] << 8 | row[2 * x + 1]);
      const auto prev = static_cast<uint16_t>(row[2 * x - 2] << 8 | row[2 * x - 1]);
      const auto d = static_cast<uint16_t>(cur - prev);
      row[2 * x] = static_cast<uint8_t>(d >> 8);
      row[2 * x + 1] = static_cast<uint8_t>(d);
    }
  } else if (depth == 32) {
    std::vector<uint8_t> planes(size_t{width} * 4);
    for (uint32_t x = 0; x < width; ++x)
      for (size_t b = 0; b < 4; ++b) planes[b * width + x] = row[size_t{x} * 4 + b];
    for (size_t i = planes.size() - 1; i >= 1; --i) planes[i] = static_cast<uint8_t>(planes[i] - planes[i - 1]);
    std::copy(planes.begin(), planes.end(), row);
  }
}

void writeRle(ByteOutput& out, const PixelLayout& layout, const RowSource& rows, const PixelOptions& options) {
  const int countBytes = options.psb ? 4 : 2;
  const size_t rowCount = size_t{layout.channels} * layout.height;
  const uint64_t tableAt = out.position();
  out.zeros(rowCount * countBytes);
  std::vector<uint8_t> table, raw, packed;
  table.reserve(rowCount * countBytes);
  for (unsigned c = 0; c < layout.channels; ++c)
    for (uint32_t y = 0; y < layout.height; ++y) {
      raw.clear();
      rows(c, y, raw);
      packed.clear();
      appendPackBits(raw.data(), raw.size(), packed, options.rleShortestRun);
      if (!options.psb && packed.size() > 0xFFFF)
        throw std::invalid_argument("a packed row is too long for the RLE table");
      out.append(packed);
      for (int b = countBytes - 1; b >= 0; --b) table.push_back(static_cast<uint8_t>(packed.size() >> (8 * b)));
    }
  out.overwrite(tableAt, table.data(), table.size());
}

void writeZip(ByteOutput& out, bool predict, const PixelLayout& layout, const RowSource& rows,
              const PixelOptions& options) {
  std::vector<uint8_t> raw, row;
  for (unsigned c = 0; c < layout.channels; ++c) {
    for (uint32_t y = 0; y < layout.height; ++y) {
      row.clear();
      rows(c, y, row);
      if (predict) predictRow(row.data(), layout.width, layout.depth);
      raw.insert(raw.end(), row.begin(), row.end());
    }
    if (options.zipStreamPerChannel) {
      out.append(deflate(raw));
      raw.clear();
    }
  }
  if (!options.zipStreamPerChannel) out.append(deflate(raw));
}

}  // namespace

void writePixelData(ByteOutput& out, uint16_t compression, const PixelLayout& layout, const RowSource& rows,
                    const PixelOptions& options) {
  switch (compression) {
    case kRaw: {
      std::vector<uint8_t> row;
      for (unsigned c = 0; c < layout.channels; ++c)
        for (uint32_t y = 0; y < layout.height; ++y) {
          row.clear();
          rows(c, y, row);
          out.append(row);
        }
      return;
    }
    case kRle: writeRle(out, layout, rows, options); return;
    case kZip:
    case kZipPrediction: writeZip(out, compression == kZipPrediction, layout, rows, options); return;
  }
  throw std::invalid_argument("unknown compression " + std::to_string(compression));
}

std::vector<uint8_t> pixelData(uint16_t compression, const PixelLayout& layout, const RowSource& rows,
                               const PixelOptions& options) {
  ByteWriter w;
  writePixelData(w, compression, layout, rows, options);
  return w.take();
}

RowSource planeRows(const std::vector<std::vector<uint8_t>>& planes, size_t rowBytes) {
  return [&planes, rowBytes](unsigned channel, uint32_t y, std::vector<uint8_t>& row) {
    const std::vector<uint8_t>& plane = planes.at(channel);
    const size_t from = size_t{y} * rowBytes;
    if (from + rowBytes > plane.size()) throw std::invalid_argument("a plane is smaller than its rows");
    row.insert(row.end(), plane.begin() + static_cast<std::ptrdiff_t>(from),
               plane.begin() + static_cast<std::ptrdiff_t>(from + rowBytes));
  };
}

RowSource sampleRows(const std::vector<uint16_t>& samples, uint32_t width, uint16_t depth) {
  return [&samples, width, depth](unsigned, uint32_t y, std::vector<uint8_t>& row) {
    const size_t from = size_t{y} * width;
    if (from + width > samples.size()) throw std::invalid_argument("a channel is smaller than its rows");
    for (size_t x = from; x < from + width; ++x) {
      if (depth == 16) row.push_back(static_cast<uint8_t>(samples[x] >> 8));
      row.push_back(static_cast<uint8_t>(samples[x]));
    }
  };
}

std::vector<uint8_t> sampleBytes(const std::vector<uint16_t>& samples, uint16_t depth) {
  std::vector<uint8_t> out;
  out.reserve(samples.size() * (depth / 8));
  sampleRows(samples, static_cast<uint32_t>(samples.size()), depth)(0, 0, out);
  return out;
}

}  // namespace psdwriter
