#pragma once
// The image data of channels as a document stores it after the compression
// field, for the merged image and for each layer channel alike:
//   raw: the rows, channel after channel;
//   RLE: the packed size of every row (of every channel) first, then the
//     PackBits rows;
//   ZIP: one zlib stream of the rows (or one per channel);
//   ZIP with prediction: the same, each row stored as differences from the
//     sample to its left (32-bit samples: their bytes split into four planes
//     first, then differenced as one row of bytes).
// The rows come from a RowSource on demand, so a document larger than memory
// can be written straight to a file.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "psd_writer/byte_writer.h"

namespace psdwriter {

constexpr uint16_t kRaw = 0;
constexpr uint16_t kRle = 1;
constexpr uint16_t kZip = 2;
constexpr uint16_t kZipPrediction = 3;

// Fills `row` with row `y` of channel `channel`: big-endian samples at the
// depth, 1-bit rows padded to a whole byte.
using RowSource = std::function<void(unsigned channel, uint32_t y, std::vector<uint8_t>& row)>;

struct PixelLayout {
  unsigned channels = 1;
  uint32_t width = 0, height = 0;
  uint16_t depth = 8;

  size_t rowBytes() const { return (size_t{width} * depth + 7) / 8; }
};

struct PixelOptions {
  bool psb = false;                  // RLE row sizes take four bytes, not two
  unsigned rleShortestRun = 2;       // see packbits.h
  bool zipStreamPerChannel = false;  // else one stream holds every channel
};

// Writes the data of `layout.channels` channels (without the compression
// field). Throws std::invalid_argument for a compression it does not know
// and for an RLE row too long for a two-byte size.
void writePixelData(ByteOutput& out, uint16_t compression, const PixelLayout& layout, const RowSource& rows,
                    const PixelOptions& options = {});

// The same into memory.
std::vector<uint8_t> pixelData(uint16_t compression, const PixelLayout& layout, const RowSource& rows,
                               const PixelOptions& options = {});

// Planes of rows of `rowBytes` bytes, one per channel, as a RowSource. The
// planes must outlive the source.
RowSource planeRows(const std::vector<std::vector<uint8_t>>& planes, size_t rowBytes);

// One channel of 8- or 16-bit samples (one value per pixel, row after row)
// as a RowSource of big-endian rows. The samples must outlive the source.
RowSource sampleRows(const std::vector<uint16_t>& samples, uint32_t width, uint16_t depth);

// The bytes of samples of 8 or 16 bits, big-endian.
std::vector<uint8_t> sampleBytes(const std::vector<uint16_t>& samples, uint16_t depth);

}  // namespace psdwriter
