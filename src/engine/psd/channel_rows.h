#pragma once
// Rows of one layer channel (colour, transparency or mask), top to bottom.
//
// Each channel's data starts with its own u16 compression:
//   0 raw: rows of packed big-endian samples;
//   1 RLE: the compressed length of every row (u16 in PSD, u32 in PSB),
//     then each row in PackBits;
//   2 ZIP: one zlib stream of all rows;
//   3 ZIP with prediction: the same, each row delta-coded (16-bit samples
//     as u16; 32-bit rows as four byte planes delta-coded as one run).
// Rows are decoded on demand and never kept, so a layer costs a row buffer
// and, for ZIP, one inflater, however large it is.
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class MappedFile;
struct LayerChannel;

class ChannelRows {
 public:
  // `width` x `height` samples of `depth` bits. Validates the compression
  // and, for raw and RLE data, that the rows fit the channel's length.
  // Throws Error.
  ChannelRows(const MappedFile& file, const LayerChannel& channel, uint32_t width, uint32_t height, uint16_t depth,
              bool psb);
  ~ChannelRows();
  ChannelRows(const ChannelRows&) = delete;
  ChannelRows& operator=(const ChannelRows&) = delete;

  uint32_t nextRow() const { return next_; }
  size_t rowBytes() const { return rowBytes_; }
  // Decodes row `y` (< height) into `out` (rowBytes()), skipping the rows
  // before it. Reading a row again, or one above, starts the channel over
  // (a group's layers render twice when the group is a clipping base).
  void read(uint32_t y, uint8_t* out);

 private:
  class Inflater;
  void decodeNext(uint8_t* out);
  void restart();

  const MappedFile& file_;
  uint32_t width_, height_;
  uint16_t depth_;
  uint16_t compression_ = 0;
  size_t rowBytes_ = 0;
  uint32_t next_ = 0;
  uint64_t dataOffset_ = 0;  // raw: first row; RLE: the row-length table
  uint64_t dataEnd_ = 0;
  uint64_t rleRowsStart_ = 0;
  uint64_t rleRowAt_ = 0;    // RLE: offset of the next row's data
  bool psb_ = false;
  std::unique_ptr<Inflater> inflater_;
  std::vector<uint8_t> scratch_;
};

}  // namespace engine
