// ZIP merged image data. The planes of all channels follow each other in
// one zlib stream (or one stream per plane; both are accepted). To yield all
// channels of a row at once without inflating whole planes into memory, each
// wanted channel gets its own inflater positioned at the start of its plane.
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/base/error.h"
#include "engine/io/checked_math.h"
#include "engine/io/mapped_file.h"
#include "engine/psd/merged_row_sources.h"
#include "engine/psd/zip_prediction.h"

namespace engine {
namespace {

[[noreturn]] void damaged(const std::string& what) {
  throw Error("The document is damaged: the merged image's ZIP data " + what + ".");
}

// One zlib inflater over the image data, able to produce an exact number of
// bytes and to continue into a following stream when one ends.
class Inflater {
 public:
  Inflater(const uint8_t* data, uint64_t size) {
    std::memset(&z_, 0, sizeof z_);
    if (inflateInit(&z_) != Z_OK) throw Error("Out of memory while starting to decompress the image.");
    live_ = true;
    z_.next_in = const_cast<Bytef*>(data);
    inputLeft_ = size;
    feed();
  }
  Inflater(const Inflater& other) {
    std::memset(&z_, 0, sizeof z_);
    if (inflateCopy(&z_, const_cast<z_stream*>(&other.z_)) != Z_OK)
      throw Error("Out of memory while decompressing the image.");
    live_ = true;
    inputLeft_ = other.inputLeft_;
  }
  Inflater& operator=(const Inflater&) = delete;
  ~Inflater() {
    if (live_) inflateEnd(&z_);
  }

  // Fills out[0, size) or throws.
  void read(uint8_t* out, size_t size) {
    while (size > 0) {
      const uInt chunk = size > (1u << 30) ? (1u << 30) : static_cast<uInt>(size);
      z_.next_out = out;
      z_.avail_out = chunk;
      const int rc = inflate(&z_, Z_NO_FLUSH);
      const size_t produced = chunk - z_.avail_out;
      out += produced;
      size -= produced;
      feed();
      if (rc == Z_STREAM_END) {
        if (size == 0) return;
        if (z_.avail_in == 0) damaged("ends before the last row");
        if (inflateReset(&z_) != Z_OK) damaged("cannot be restarted");
        continue;
      }
      if (rc == Z_BUF_ERROR && z_.avail_in == 0) damaged("ends before the last row");
      if (rc != Z_OK && rc != Z_BUF_ERROR) damaged(std::string("is corrupt (") + (z_.msg ? z_.msg : "inflate error") + ")");
      if (rc == Z_BUF_ERROR && produced == 0) damaged("makes no progress");
    }
  }

  // Inflates and drops `size` bytes.
  void skip(uint64_t size) {
    uint8_t scratch[16384];
    while (size > 0) {
      const size_t n = size < sizeof scratch ? static_cast<size_t>(size) : sizeof scratch;
      read(scratch, n);
      size -= n;
    }
  }

 private:
  // zlib counts input in 32-bit units; hand it the data in slices.
  void feed() {
    if (z_.avail_in > 0 || inputLeft_ == 0) return;
    const uInt slice = inputLeft_ > (1u << 30) ? (1u << 30) : static_cast<uInt>(inputLeft_);
    z_.avail_in = slice;
    inputLeft_ -= slice;
  }

  z_stream z_;
  uint64_t inputLeft_ = 0;
  bool live_ = false;
};

class ZipRows final : public RowSource {
 public:
  ZipRows(const MappedFile& file, const PsdSections& s, const std::vector<uint16_t>& channels, bool prediction)
      : prediction_(prediction) {
    format_ = {s.info.width, s.info.height, s.info.depth, static_cast<uint16_t>(channels.size())};
    if (prediction && s.info.depth == 1) damaged("uses prediction on a 1-bit image");
    const uint64_t planeBytes = checkedMul(format_.channelRowBytes(), s.info.height, "merged image");
    checkedMul(planeBytes, s.info.channels, "merged image");

    // One pass through the stream, copying the inflater's state at the
    // start of each wanted plane.
    Inflater walker(file.data() + s.imageData.offset, s.imageData.length);
    uint16_t at = 0;
    inflaters_.resize(channels.size());
    for (;;) {
      for (size_t i = 0; i < channels.size(); ++i) {
        if (channels[i] == at && !inflaters_[i]) inflaters_[i] = std::make_unique<Inflater>(walker);
      }
      bool all = true;
      for (const auto& inf : inflaters_) all = all && inf;
      if (all) break;
      walker.skip(planeBytes);
      ++at;
    }
  }

  const RowFormat& format() const override { return format_; }

  void readRow(uint8_t* out) override {
    const size_t bytes = format_.channelRowBytes();
    for (size_t i = 0; i < inflaters_.size(); ++i) {
      uint8_t* row = out + i * bytes;
      inflaters_[i]->read(row, bytes);
      if (prediction_) unpredictRow(row, format_.width, format_.depth, scratch_);
    }
  }

 private:
  RowFormat format_;
  bool prediction_;
  std::vector<std::unique_ptr<Inflater>> inflaters_;
  std::vector<uint8_t> scratch_;
};

}  // namespace

std::unique_ptr<RowSource> openZipRows(const MappedFile& file, const PsdSections& sections,
                                       const std::vector<uint16_t>& channels, bool prediction) {
  return std::make_unique<ZipRows>(file, sections, channels, prediction);
}

}  // namespace engine
