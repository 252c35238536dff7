#include "psd_writer/vector_mask.h"

namespace psdwriter {
namespace {

constexpr size_t kRecordFields = 24;

void fixed(ByteOutput& out, double fraction) {
  out.u32(static_cast<uint32_t>(static_cast<int64_t>(fraction * 16777216.0)));
}

}  // namespace

VectorMaskWriter::VectorMaskWriter(uint32_t flags) {
  w_.u32(3);  // version
  w_.u32(flags);
}

void VectorMaskWriter::fillRule() {
  w_.u16(6);
  w_.zeros(kRecordFields);
}

void VectorMaskWriter::subpath(uint16_t knots, bool open) {
  w_.u16(open ? 3 : 0);
  w_.u16(knots);
  w_.zeros(kRecordFields - 2);
}

void VectorMaskWriter::knot(PathPoint before, PathPoint anchor, PathPoint after, bool open) {
  w_.u16(open ? 4 : 1);
  for (const PathPoint& p : {before, anchor, after}) {
    fixed(w_, p.y);
    fixed(w_, p.x);
  }
}

std::vector<uint8_t> vectorMask(const std::vector<std::pair<double, double>>& points) {
  VectorMaskWriter w;
  w.subpath(static_cast<uint16_t>(points.size()));
  for (const auto& [x, y] : points) w.corner({x, y});
  return w.take();
}

}  // namespace psdwriter
