#pragma once
// Writes the smallest valid Photoshop document: RGB, 8 bits, no resources,
// no layers, an uncompressed merged image with a pattern that depends on
// `seed`. Enough to drive the command-line converter end to end.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace testpsd {

inline void writeTinyRgbPsd(const std::filesystem::path& path, uint32_t width, uint32_t height, uint8_t seed = 0) {
  std::vector<uint8_t> b;
  auto u16 = [&](uint32_t v) { b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)}); };
  auto u32 = [&](uint32_t v) { b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); };
  b.insert(b.end(), {'8', 'B', 'P', 'S'});
  u16(1);                              // version: PSD
  b.insert(b.end(), 6, 0);             // reserved
  u16(3);                              // channels
  u32(height);
  u32(width);
  u16(8);                              // depth
  u16(3);                              // mode: RGB
  u32(0);                              // colour mode data
  u32(0);                              // image resources
  u32(0);                              // layer and mask information
  u16(0);                              // merged image: raw
  for (uint32_t c = 0; c < 3; ++c)
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) b.push_back(uint8_t(x * 3 + y * 5 + c * 70 + seed));
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
}

}  // namespace testpsd
