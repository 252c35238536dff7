#pragma once
// The picture of the benchmark documents, made up on the fly so documents of
// any size cost no storage: three quarters look like a photograph (smooth
// light and colour with sensor grain), the rest like graphic design (flat
// panels with crisp bars of "text"). The mix matters: grain decides how fast
// and how well deflate works, flat areas how well RLE and long matches do.
#include <cmath>
#include <cstdint>
#include <vector>

namespace bench {

inline uint32_t mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

class BenchPicture {
 public:
  BenchPicture(uint32_t width, uint32_t height) : width_(width), height_(height) {
    for (int c = 0; c < 4; ++c) {
      columnWave_[c].resize(width);
      rowWave_[c].resize(height);
      for (uint32_t x = 0; x < width; ++x) {
        const double fx = double(x) / width;
        columnWave_[c][x] = 60 * std::sin(6.1 * fx + 2 * c) + 25 * std::sin(31 * fx * (1 + 0.2 * c));
      }
      for (uint32_t y = 0; y < height; ++y) {
        const double fy = double(y) / height;
        rowWave_[c][y] = 128 + 40 * std::cos(9.3 * fy * (1 + 0.3 * c)) + 15 * std::sin(23 * fy + c);
      }
    }
  }

  // Channel c (0 to 3) of row y as 16-bit values; 8-bit documents use the
  // high byte.
  void row16(uint32_t y, int c, uint16_t* out) const {
    const uint32_t cellY = y / 400;
    for (uint32_t x = 0; x < width_; ++x) {
      const uint32_t cellX = x / 500;
      const uint32_t cell = mix(cellX * 7919u + cellY * 104729u + 1u);
      double v;
      uint32_t low;
      if (cell % 4 == 0) {
        // A flat panel with bars of "text": exact repeats, hard edges.
        v = 40.0 + (cell >> 8) % 180 + c * 11;
        const uint32_t lx = x % 500, ly = y % 400;
        const bool line = ly % 14 < 9 && ly > 40 && ly < 360 && lx > 30 && lx < 470;
        if (line && (mix((lx / 6) * 131u + (ly / 14) * 977u + cell) % 5 != 0)) v = 20 + c * 5;
        low = 0;
      } else {
        const uint32_t h = mix(x * 0x9E3779B1u ^ (y * 0x85EBCA77u) ^ (uint32_t(c) << 28));
        v = rowWave_[c][y] + columnWave_[c][x] + double(int(h % 7) - 3);  // grain of +-3 levels
        low = h >> 24;                                                    // 16-bit grain below the 8-bit steps
      }
      const double clamped = v < 0 ? 0 : (v > 255 ? 255 : v);
      out[x] = static_cast<uint16_t>((uint32_t(clamped) << 8) | low);
    }
  }

  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }

 private:
  uint32_t width_, height_;
  std::vector<double> columnWave_[4], rowWave_[4];
};

}  // namespace bench
