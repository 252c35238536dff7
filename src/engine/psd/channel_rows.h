#pragma once
// Rows of one layer channel (colour, transparency or mask), top to bottom.
// Each channel's data starts with its own u16 compression (0 raw, 1 RLE,
// 2 ZIP, 3 ZIP with prediction; channel_decoder.h), and its RLE row table
// holds `height` entries. Rows are decoded on demand and never kept, so a
// layer costs a row buffer and, for ZIP, one inflater, however large it is.
// Raw and RLE rows are copied out of the file as they are read, as the
// merged image's are; ZIP data is read in the mapping, and its pages go
// back to the system as the reader moves on, so memory does not grow with
// the layers' data either.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/psd/channel_decoder.h"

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
  // Hands back the pages of all the channel's data.
  ~ChannelRows();
  ChannelRows(const ChannelRows&) = delete;
  ChannelRows& operator=(const ChannelRows&) = delete;

  // The memory a reader of `channel` holds, `width` samples of `depth` bits
  // a row: its row buffers and, for ZIP, its inflater.
  static size_t heldBytes(const MappedFile& file, const LayerChannel& channel, uint32_t width, uint16_t depth);

  uint32_t nextRow() const { return decoder_->nextRow(); }
  size_t rowBytes() const { return layout_.rowBytes; }
  // Decodes row `y` (< height) into `out` (rowBytes()), skipping the rows
  // before it. Reading a row again, or one above, starts the channel over
  // (a group's layers render twice when the group is a clipping base). An
  // RLE row whose data runs out early ends in zeros.
  void read(uint32_t y, uint8_t* out);

 private:
  // Hands back the pages of coded data behind the decoder, once they make
  // up a worthwhile run.
  void releaseConsumed();

  const MappedFile& file_;
  uint64_t start_ = 0;     // the channel's data in the file
  uint64_t released_ = 0;  // pages before this offset were handed back
  uint32_t height_;
  ChannelDecoder::Layout layout_;
  std::unique_ptr<ChannelDecoder> decoder_;
};

}  // namespace engine
