#pragma once
// Shrinks an image to a thumbnail as its rows stream past. Each thumbnail
// pixel averages source pixels that fall on it, weighted by their opacity so
// transparent pixels lend no colour. A large reduction samples a few evenly
// spaced rows and columns of each thumbnail pixel's area instead of all of
// them: the rows in between need not even be decoded (nextWantedRow()), which
// is what makes a thumbnail of a large document cheap. Holds one row of sums.
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

// The thumbnail's size: the source scaled so its longer side is `longSide`,
// never enlarged, each side at least one pixel.
struct ThumbnailSize {
  uint32_t width = 0, height = 0;
};
ThumbnailSize fitThumbnail(uint32_t width, uint32_t height, uint32_t longSide);

class ThumbnailScaler {
 public:
  // Source rows and columns sampled per thumbnail pixel, at most. Each row
  // read costs decoding a whole row of the document; a column costs nothing
  // more than its pixel.
  static constexpr uint32_t kRowsPerPixel = 2;
  static constexpr uint32_t kColumnsPerPixel = 4;

  // Every finished thumbnail row, 8-bit RGBA, is handed to `emit` in order.
  using RowSink = std::function<void(const uint8_t* rgbaRow)>;
  ThumbnailScaler(uint32_t sourceWidth, uint32_t sourceHeight, ThumbnailSize size, RowSink emit);

  // The source row addRow() wants next; the source height when every
  // thumbnail row has been emitted.
  uint32_t nextWantedRow() const;
  // The source columns addRow() wants, left to right.
  const std::vector<uint32_t>& wantedColumns() const { return wantedColumns_; }
  // The pixels of source row nextWantedRow() at wantedColumns(), in that
  // order, 8-bit RGBA.
  void addRow(const uint8_t* rgbaSamples);

 private:
  struct Sample {
    uint32_t source, target;
  };
  static std::vector<Sample> samples(uint32_t sourceLength, uint32_t targetLength, uint32_t perPixel);
  void emitRow();

  uint32_t sourceHeight_;
  ThumbnailSize size_;
  RowSink emit_;
  std::vector<Sample> rows_, columns_;
  std::vector<uint32_t> wantedColumns_;
  size_t nextRow_ = 0;
  uint32_t targetY_ = 0;
  std::vector<uint64_t> sums_;  // per thumbnail pixel: alpha-weighted R, G, B, then alpha, then count
  std::vector<uint8_t> row_;
};

}  // namespace engine
