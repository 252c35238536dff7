#include "engine/psd/channel_rows.h"

#include <zlib.h>

#include <cstring>
#include <string>

#include "engine/base/error.h"
#include "engine/io/checked_math.h"
#include "engine/io/mapped_file.h"
#include "engine/psd/layer_records.h"
#include "engine/psd/packbits.h"
#include "engine/psd/zip_prediction.h"

namespace engine {
namespace {

[[noreturn]] void damaged(const std::string& what) {
  throw Error("The document is damaged: a layer's channel data " + what + ".");
}

}  // namespace

// One zlib stream, inflated in order.
class ChannelRows::Inflater {
 public:
  Inflater(const uint8_t* data, uint64_t size) {
    std::memset(&z_, 0, sizeof z_);
    if (inflateInit(&z_) != Z_OK) throw Error("Out of memory while starting to decompress a layer.");
    z_.next_in = const_cast<Bytef*>(data);
    left_ = size;
    feed();
  }
  ~Inflater() { inflateEnd(&z_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  void read(uint8_t* out, size_t size) {
    while (size > 0) {
      z_.next_out = out;
      z_.avail_out = static_cast<uInt>(size);
      const int rc = inflate(&z_, Z_NO_FLUSH);
      const size_t produced = size - z_.avail_out;
      out += produced;
      size -= produced;
      feed();
      if (size == 0) return;
      if (rc == Z_STREAM_END || (rc == Z_BUF_ERROR && z_.avail_in == 0)) damaged("ends before its last row");
      if (rc != Z_OK && rc != Z_BUF_ERROR) damaged(std::string("is corrupt (") + (z_.msg ? z_.msg : "inflate error") + ")");
      if (produced == 0 && rc == Z_BUF_ERROR) damaged("makes no progress");
    }
  }

 private:
  void feed() {
    if (z_.avail_in > 0 || left_ == 0) return;
    const uInt slice = left_ > (1u << 30) ? (1u << 30) : static_cast<uInt>(left_);
    z_.avail_in = slice;
    left_ -= slice;
  }
  z_stream z_;
  uint64_t left_ = 0;
};

ChannelRows::ChannelRows(const MappedFile& file, const LayerChannel& channel, uint32_t width, uint32_t height,
                         uint16_t depth, bool psb)
    : file_(file), width_(width), height_(height), depth_(depth), psb_(psb) {
  rowBytes_ = static_cast<size_t>(checkedMul(width, depth / 8u, "layer row"));
  if (channel.length < 2) damaged("is missing");
  dataEnd_ = channel.offset + channel.length;
  const uint8_t* p = file.data() + channel.offset;
  compression_ = static_cast<uint16_t>(p[0] << 8 | p[1]);
  dataOffset_ = channel.offset + 2;
  const uint64_t dataLength = channel.length - 2;
  switch (compression_) {
    case 0:
      if (checkedMul(rowBytes_, height, "layer channel") > dataLength) damaged("is shorter than its rows");
      break;
    case 1: {
      const uint64_t table = checkedMul(height, psb ? 4 : 2, "layer row table");
      if (table > dataLength) damaged("is shorter than its row table");
      rleRowsStart_ = rleRowAt_ = dataOffset_ + table;
      break;
    }
    case 2:
    case 3:
      if (compression_ == 3 && depth == 1) damaged("uses prediction on 1-bit samples");
      inflater_ = std::make_unique<Inflater>(p + 2, dataLength);
      break;
    default:
      damaged("uses unknown compression " + std::to_string(compression_));
  }
}

ChannelRows::~ChannelRows() = default;

void ChannelRows::decodeNext(uint8_t* out) {
  const uint8_t* data = file_.data();
  switch (compression_) {
    case 0:
      std::memcpy(out, data + dataOffset_ + uint64_t{next_} * rowBytes_, rowBytes_);
      break;
    case 1: {
      const uint64_t entry = dataOffset_ + uint64_t{next_} * (psb_ ? 4 : 2);
      const uint8_t* e = data + entry;
      const uint64_t length = psb_ ? (uint64_t{e[0]} << 24 | uint64_t{e[1]} << 16 | uint64_t{e[2]} << 8 | e[3])
                                   : (uint64_t{e[0]} << 8 | e[1]);
      if (length > dataEnd_ - rleRowAt_) damaged("has an RLE row running past its end");
      const size_t produced = unpackBits(data + rleRowAt_, static_cast<size_t>(length), out, rowBytes_);
      if (produced < rowBytes_) std::memset(out + produced, 0, rowBytes_ - produced);
      rleRowAt_ += length;
      break;
    }
    default:
      inflater_->read(out, rowBytes_);
      if (compression_ == 3) unpredictRow(out, width_, depth_, scratch_);
      break;
  }
  ++next_;
}

void ChannelRows::restart() {
  next_ = 0;
  rleRowAt_ = rleRowsStart_;
  if (inflater_) inflater_ = std::make_unique<Inflater>(file_.data() + dataOffset_, dataEnd_ - dataOffset_);
}

void ChannelRows::read(uint32_t y, uint8_t* out) {
  if (y >= height_) throw Error("Internal error: a layer row outside the layer was read.");
  if (y < next_) restart();
  if (compression_ == 0) next_ = y;
  while (next_ < y) decodeNext(out);
  decodeNext(out);
}

}  // namespace engine
