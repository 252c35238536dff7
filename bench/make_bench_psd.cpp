// make-bench-psd: writes a large Photoshop document for the benchmark.
//
//   make-bench-psd OUT.psd WIDTH HEIGHT [--depth 8|16] [--cmyk] [--psb]
//                  [--no-background-layer]
//
// The document has a real merged image (RLE), the version-info resource that
// says so, a resolution, and layers: a full-size background (unless turned
// off) and two smaller ones. Every layer holds exactly the merged pixels of
// its rectangle, so the layers composite to the merged image.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_pixels.h"
#include "packbits_encoder.h"
#include "psd_file_writer.h"

namespace {

struct Options {
  std::string out;
  uint32_t width = 0, height = 0;
  int depth = 8;
  bool cmyk = false;
  bool psb = false;
  bool backgroundLayer = true;
};

struct Rect {
  uint32_t top, left, bottom, right;
  const char* name;
};

class DocumentWriter {
 public:
  DocumentWriter(const Options& o) : o_(o), w_(o.out), picture_(o.width, o.height) {}

  void write() {
    header();
    w_.u32(0);  // colour mode data: none
    resources();
    layers();
    mergedImage();
    w_.close();
  }

 private:
  int colorChannels() const { return o_.cmyk ? 4 : 3; }
  int countBytes() const { return o_.psb ? 4 : 2; }  // RLE row byte counts
  int lengthBytes() const { return o_.psb ? 8 : 4; }  // section and channel lengths

  void header() {
    w_.text("8BPS");
    w_.u16(o_.psb ? 2 : 1);
    w_.zeros(6);
    w_.u16(static_cast<uint16_t>(colorChannels()));
    w_.u32(o_.height);
    w_.u32(o_.width);
    w_.u16(static_cast<uint16_t>(o_.depth));
    w_.u16(o_.cmyk ? 4 : 3);
  }

  void resource(uint16_t id, const std::vector<uint8_t>& data) {
    w_.text("8BIM");
    w_.u16(id);
    w_.u16(0);  // empty name, padded to even length
    w_.u32(static_cast<uint32_t>(data.size()));
    w_.bytes(data.data(), data.size());
    if (data.size() % 2) w_.u8(0);
  }

  static void put32(std::vector<uint8_t>& v, uint32_t x) {
    v.insert(v.end(), {uint8_t(x >> 24), uint8_t(x >> 16), uint8_t(x >> 8), uint8_t(x)});
  }
  static void putUnicode(std::vector<uint8_t>& v, const char* s) {
    put32(v, static_cast<uint32_t>(std::strlen(s)));
    for (; *s; ++s) v.insert(v.end(), {0, uint8_t(*s)});
  }

  void resources() {
    const uint64_t lengthAt = w_.position();
    w_.u32(0);
    std::vector<uint8_t> resolution;
    for (int axis = 0; axis < 2; ++axis) {
      put32(resolution, 300u << 16);  // 300 pixels per inch, 16.16 fixed point
      resolution.insert(resolution.end(), {0, 1, 0, 1});
    }
    resource(0x03ED, resolution);
    std::vector<uint8_t> version;
    put32(version, 1);
    version.push_back(1);  // has real merged data
    putUnicode(version, "Tessavane bench");
    putUnicode(version, "Tessavane bench");
    put32(version, 1);
    resource(0x0421, version);
    w_.patch(lengthAt, w_.position() - lengthAt - 4, 4);
  }

  // One channel's samples for columns [left, right) of row y, big-endian.
  void channelRow(int channel, uint32_t y, uint32_t left, uint32_t right, std::vector<uint8_t>& out) {
    out.clear();
    if (channel < 0) {  // layer transparency: opaque
      out.assign(size_t(right - left) * (o_.depth / 8), 0xFF);
      return;
    }
    row16_.resize(o_.width);
    picture_.row16(y, channel, row16_.data());
    for (uint32_t x = left; x < right; ++x) {
      out.push_back(static_cast<uint8_t>(row16_[x] >> 8));
      if (o_.depth == 16) out.push_back(static_cast<uint8_t>(row16_[x]));
    }
  }

  // RLE data of one channel of a rectangle: the row byte counts, then the rows.
  void rleRows(int channel, const Rect& r, bool withCompressionField) {
    if (withCompressionField) w_.u16(1);
    const uint64_t tableAt = w_.position();
    const uint32_t rows = r.bottom - r.top;
    w_.zeros(size_t(rows) * countBytes());
    std::vector<uint64_t> counts(rows);
    for (uint32_t y = r.top; y < r.bottom; ++y) {
      channelRow(channel, y, r.left, r.right, raw_);
      packed_.clear();
      bench::packBits(raw_.data(), raw_.size(), packed_);
      w_.bytes(packed_.data(), packed_.size());
      counts[y - r.top] = packed_.size();
    }
    w_.patchBytes(tableAt, countTable(counts));
  }

  std::vector<uint8_t> countTable(const std::vector<uint64_t>& counts) const {
    std::vector<uint8_t> table;
    table.reserve(counts.size() * countBytes());
    for (uint64_t n : counts)
      for (int b = countBytes() - 1; b >= 0; --b) table.push_back(static_cast<uint8_t>(n >> (8 * b)));
    return table;
  }

  void layers() {
    const uint32_t W = o_.width, H = o_.height;
    std::vector<Rect> rects;
    if (o_.backgroundLayer) rects.push_back({0, 0, H, W, "Background"});
    rects.push_back({H / 5, W / 6, H / 5 + H / 3, W / 6 + W / 2, "Panel"});
    rects.push_back({H / 20, W / 10, H / 20 + H / 12, W - W / 10, "Title"});

    const uint64_t sectionAt = w_.position();
    w_.zeros(lengthBytes());  // layer and mask information length
    const uint64_t infoAt = w_.position();
    w_.zeros(lengthBytes());  // layer info length
    w_.u16(static_cast<uint16_t>(rects.size()));

    std::vector<std::vector<uint64_t>> channelLengthAt(rects.size());
    std::vector<int> ids = {-1};
    for (int c = 0; c < colorChannels(); ++c) ids.push_back(c);
    for (size_t l = 0; l < rects.size(); ++l) {
      const Rect& r = rects[l];
      w_.u32(r.top);
      w_.u32(r.left);
      w_.u32(r.bottom);
      w_.u32(r.right);
      w_.u16(static_cast<uint16_t>(ids.size()));
      for (int id : ids) {
        w_.u16(static_cast<uint16_t>(id));
        channelLengthAt[l].push_back(w_.position());
        w_.zeros(lengthBytes());
      }
      w_.text("8BIMnorm");
      w_.u8(255);  // opacity
      w_.u8(0);    // clipping: base
      w_.u8(0);    // flags: visible
      w_.u8(0);
      const size_t nameLength = std::strlen(r.name);
      const size_t namePadded = (nameLength + 1 + 3) / 4 * 4;
      w_.u32(static_cast<uint32_t>(4 + 4 + namePadded));
      w_.u32(0);  // no layer mask
      w_.u32(0);  // no blending ranges
      w_.u8(static_cast<uint8_t>(nameLength));
      w_.text(r.name);
      w_.zeros(namePadded - 1 - nameLength);
    }
    for (size_t l = 0; l < rects.size(); ++l)
      for (size_t i = 0; i < ids.size(); ++i) {
        const uint64_t start = w_.position();
        rleRows(ids[i], rects[l], true);
        w_.patch(channelLengthAt[l][i], w_.position() - start, lengthBytes());
      }
    while ((w_.position() - infoAt - lengthBytes()) % 4) w_.u8(0);
    w_.patch(infoAt, w_.position() - infoAt - lengthBytes(), lengthBytes());
    w_.u32(0);  // global layer mask info: none
    w_.patch(sectionAt, w_.position() - sectionAt - lengthBytes(), lengthBytes());
  }

  void mergedImage() {
    // All row counts of all channels come first, then all rows, channel by
    // channel.
    w_.u16(1);
    const uint32_t rows = o_.height;
    const uint64_t tableAt = w_.position();
    w_.zeros(size_t(rows) * colorChannels() * countBytes());
    const Rect all{0, 0, o_.height, o_.width, ""};
    std::vector<uint64_t> counts;
    counts.reserve(size_t(rows) * colorChannels());
    for (int c = 0; c < colorChannels(); ++c)
      for (uint32_t y = 0; y < rows; ++y) {
        channelRow(c, y, all.left, all.right, raw_);
        packed_.clear();
        bench::packBits(raw_.data(), raw_.size(), packed_);
        w_.bytes(packed_.data(), packed_.size());
        counts.push_back(packed_.size());
      }
    w_.patchBytes(tableAt, countTable(counts));
  }

  Options o_;
  bench::PsdFileWriter w_;
  bench::BenchPicture picture_;
  std::vector<uint16_t> row16_;
  std::vector<uint8_t> raw_, packed_;
};

int usage() {
  std::fputs("usage: make-bench-psd OUT WIDTH HEIGHT [--depth 8|16] [--cmyk] [--psb] [--no-background-layer]\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  Options o;
  o.out = argv[1];
  o.width = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
  o.height = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
  for (int i = 4; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--depth" && i + 1 < argc) {
      o.depth = std::atoi(argv[++i]);
    } else if (a == "--cmyk") {
      o.cmyk = true;
    } else if (a == "--psb") {
      o.psb = true;
    } else if (a == "--no-background-layer") {
      o.backgroundLayer = false;
    } else {
      return usage();
    }
  }
  const uint32_t limit = o.psb ? 300000 : 30000;
  if (o.width == 0 || o.height == 0 || o.width > limit || o.height > limit || (o.depth != 8 && o.depth != 16))
    return usage();
  try {
    DocumentWriter(o).write();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-bench-psd: %s\n", e.what());
    return 1;
  }
  return 0;
}
