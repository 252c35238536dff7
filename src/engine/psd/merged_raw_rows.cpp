// Uncompressed merged image data: rows are copied straight from the mapping.
#include <cstring>
#include <string>

#include "engine/base/error.h"
#include "engine/io/checked_math.h"
#include "engine/io/mapped_file.h"
#include "engine/psd/merged_row_sources.h"

namespace engine {
namespace {

class RawRows final : public RowSource {
 public:
  RawRows(const MappedFile& file, const PsdSections& s, const std::vector<uint16_t>& channels)
      : file_(file), channels_(channels) {
    format_ = {s.info.width, s.info.height, s.info.depth, static_cast<uint16_t>(channels.size())};
    planeBytes_ = checkedMul(format_.channelRowBytes(), s.info.height, "merged image");
    const uint64_t needed = checkedMul(planeBytes_, s.info.channels, "merged image");
    if (needed > s.imageData.length)
      throw Error("The document is truncated: the uncompressed merged image at byte " +
                  std::to_string(s.imageData.offset) + " needs " + std::to_string(needed) + " bytes, but only " +
                  std::to_string(s.imageData.length) + " remain.");
    start_ = s.imageData.offset;
  }

  const RowFormat& format() const override { return format_; }

  void readRow(uint8_t* out) override {
    const size_t bytes = format_.channelRowBytes();
    for (size_t i = 0; i < channels_.size(); ++i) {
      const uint64_t offset = start_ + channels_[i] * planeBytes_ + uint64_t{row_} * bytes;
      std::memcpy(out + i * bytes, file_.data() + offset, bytes);
      if (row_ % kReleaseEveryRows == kReleaseEveryRows - 1) {
        const uint64_t done = uint64_t{kReleaseEveryRows} * bytes;
        file_.release(offset + bytes - done, done);
      }
    }
    ++row_;
  }

 private:
  const MappedFile& file_;
  std::vector<uint16_t> channels_;
  RowFormat format_;
  uint64_t planeBytes_ = 0;
  uint64_t start_ = 0;
  uint32_t row_ = 0;
};

}  // namespace

std::unique_ptr<RowSource> openRawRows(const MappedFile& file, const PsdSections& sections,
                                       const std::vector<uint16_t>& channels) {
  return std::make_unique<RawRows>(file, sections, channels);
}

}  // namespace engine
