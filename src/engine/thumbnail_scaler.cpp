#include "engine/thumbnail_scaler.h"

#include <algorithm>

namespace engine {

ThumbnailSize fitThumbnail(uint32_t width, uint32_t height, uint32_t longSide) {
  const uint32_t longer = std::max(width, height);
  if (longer <= longSide) return {width, height};
  const auto scaled = [&](uint32_t side) {
    return static_cast<uint32_t>(std::max<uint64_t>(1, (uint64_t{side} * longSide + longer / 2) / longer));
  };
  return {scaled(width), scaled(height)};
}

// Thumbnail pixel t covers source positions [t * S / T, (t + 1) * S / T);
// up to `perPixel` of them are taken, spread evenly over that span.
std::vector<ThumbnailScaler::Sample> ThumbnailScaler::samples(uint32_t sourceLength, uint32_t targetLength,
                                                              uint32_t perPixel) {
  std::vector<Sample> out;
  for (uint32_t t = 0; t < targetLength; ++t) {
    const uint64_t begin = uint64_t{t} * sourceLength / targetLength;
    const uint64_t end = std::max(begin + 1, uint64_t{t + 1} * sourceLength / targetLength);
    const uint64_t span = end - begin;
    const uint64_t taken = std::min<uint64_t>(span, perPixel);
    for (uint64_t i = 0; i < taken; ++i) {
      out.push_back({static_cast<uint32_t>(begin + (2 * i + 1) * span / (2 * taken)), t});
    }
  }
  return out;
}

ThumbnailScaler::ThumbnailScaler(uint32_t sourceWidth, uint32_t sourceHeight, ThumbnailSize size, RowSink emit)
    : sourceHeight_(sourceHeight),
      size_(size),
      emit_(std::move(emit)),
      rows_(samples(sourceHeight, size.height, kRowsPerPixel)),
      columns_(samples(sourceWidth, size.width, kColumnsPerPixel)),
      sums_(size_t{size.width} * 5),
      row_(size_t{size.width} * 4) {
  for (const Sample& column : columns_) wantedColumns_.push_back(column.source);
}

uint32_t ThumbnailScaler::nextWantedRow() const {
  return nextRow_ < rows_.size() ? rows_[nextRow_].source : sourceHeight_;
}

void ThumbnailScaler::addRow(const uint8_t* rgbaSamples) {
  if (nextRow_ >= rows_.size()) return;
  const uint32_t target = rows_[nextRow_].target;
  if (target != targetY_) {
    emitRow();
    targetY_ = target;
  }
  const uint8_t* p = rgbaSamples;
  for (const Sample& column : columns_) {
    uint64_t* s = &sums_[size_t{column.target} * 5];
    const uint32_t alpha = p[3];
    s[0] += uint64_t{p[0]} * alpha;
    s[1] += uint64_t{p[1]} * alpha;
    s[2] += uint64_t{p[2]} * alpha;
    s[3] += alpha;
    s[4] += 1;
    p += 4;
  }
  if (++nextRow_ == rows_.size()) emitRow();
}

void ThumbnailScaler::emitRow() {
  for (uint32_t x = 0; x < size_.width; ++x) {
    uint64_t* s = &sums_[size_t{x} * 5];
    uint8_t* out = &row_[size_t{x} * 4];
    const uint64_t alpha = s[3], count = std::max<uint64_t>(1, s[4]);
    for (int c = 0; c < 3; ++c) out[c] = alpha ? static_cast<uint8_t>((s[c] + alpha / 2) / alpha) : 0;
    out[3] = static_cast<uint8_t>((alpha + count / 2) / count);
    std::fill(s, s + 5, 0);
  }
  emit_(row_.data());
}

}  // namespace engine
