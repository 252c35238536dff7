// RLE merged image data: the row-length table gives every row's place, so
// each channel keeps a read position and rows are unpacked from the mapping.
#include <string>

#include "engine/base/error.h"
#include "engine/io/checked_math.h"
#include "engine/io/mapped_file.h"
#include "engine/psd/merged_row_sources.h"
#include "engine/psd/packbits.h"

namespace engine {
namespace {

class RleRows final : public RowSource {
 public:
  RleRows(const MappedFile& file, const PsdSections& s, const std::vector<uint16_t>& channels)
      : file_(file), channels_(channels), countBytes_(s.info.version == 2 ? 4 : 2), height_(s.info.height) {
    format_ = {s.info.width, s.info.height, s.info.depth, static_cast<uint16_t>(channels.size())};
    const uint64_t rows = checkedMul(s.info.channels, s.info.height, "RLE row table");
    const uint64_t tableBytes = checkedMul(rows, countBytes_, "RLE row table");
    if (tableBytes > s.imageData.length)
      throw Error("The document is truncated: the merged image's RLE row table at byte " +
                  std::to_string(s.imageData.offset) + " needs " + std::to_string(tableBytes) +
                  " bytes, but only " + std::to_string(s.imageData.length) + " remain.");
    table_ = file.data() + s.imageData.offset;

    // Where each channel's rows begin: the sum of all rows before it. The
    // whole table is summed once so a table that points past the end of the
    // file is refused before any pixel is produced.
    std::vector<uint64_t> channelStart(s.info.channels);
    uint64_t offset = s.imageData.offset + tableBytes;
    const uint64_t end = s.imageData.offset + s.imageData.length;
    for (uint16_t c = 0; c < s.info.channels; ++c) {
      channelStart[c] = offset;
      for (uint32_t y = 0; y < height_; ++y) offset += count(c, y);
    }
    if (offset > end)
      throw Error("The document is truncated: the merged image's RLE rows need " +
                  std::to_string(offset - s.imageData.offset) + " bytes from byte " +
                  std::to_string(s.imageData.offset) + ", but only " + std::to_string(s.imageData.length) +
                  " remain.");
    for (uint16_t c : channels_) position_.push_back(channelStart[c]);
    released_ = position_;
  }

  const RowFormat& format() const override { return format_; }

  void readRow(uint8_t* out) override {
    const size_t bytes = format_.channelRowBytes();
    for (size_t i = 0; i < channels_.size(); ++i) {
      const uint32_t length = count(channels_[i], row_);
      const size_t produced = unpackBits(file_.data() + position_[i], length, out + i * bytes, bytes);
      if (produced != bytes)
        throw Error("The document is damaged: RLE row " + std::to_string(row_) + " of channel " +
                    std::to_string(channels_[i]) + " (byte " + std::to_string(position_[i]) + ") holds " +
                    std::to_string(produced) + " of its " + std::to_string(bytes) + " bytes.");
      position_[i] += length;
    }
    ++row_;
    if (row_ % kReleaseEveryRows == 0) releaseConsumed();
  }

 private:
  uint32_t count(uint16_t channel, uint32_t row) const {
    const uint8_t* p = table_ + (uint64_t{channel} * height_ + row) * countBytes_;
    if (countBytes_ == 2) return uint32_t{p[0]} << 8 | p[1];
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
  }

  // Hands back the file pages of rows already decoded. Each channel's data
  // lies behind its read position; the table is touched everywhere, but it
  // is small (2 or 4 bytes a row).
  void releaseConsumed() {
    for (size_t i = 0; i < channels_.size(); ++i) {
      file_.release(released_[i], position_[i] - released_[i]);
      released_[i] = position_[i];
    }
  }

  const MappedFile& file_;
  std::vector<uint16_t> channels_;
  RowFormat format_;
  uint32_t countBytes_;
  uint32_t height_;
  const uint8_t* table_ = nullptr;
  std::vector<uint64_t> position_;
  std::vector<uint64_t> released_;
  uint32_t row_ = 0;
};

}  // namespace

std::unique_ptr<RowSource> openRleRows(const MappedFile& file, const PsdSections& sections,
                                       const std::vector<uint16_t>& channels) {
  return std::make_unique<RleRows>(file, sections, channels);
}

}  // namespace engine
