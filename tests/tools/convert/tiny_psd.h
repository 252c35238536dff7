#pragma once
// Writes the smallest valid Photoshop document: RGB, 8 bits, no resources,
// no layers, an uncompressed merged image with a pattern that depends on
// `seed`, creating its folder if needed. Enough to drive the command-line converter end to end.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "psd_writer/psd_builder.h"

namespace testpsd {

inline void writeTinyRgbPsd(const std::filesystem::path& path, uint32_t width, uint32_t height, uint8_t seed = 0) {
  psdwriter::PsdBuilder b;
  b.width = width;
  b.height = height;
  b.planes.resize(3);
  for (uint32_t c = 0; c < 3; ++c)
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) b.planes[c].push_back(uint8_t(x * 3 + y * 5 + c * 70 + seed));
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  psdwriter::writeFile(path.string(), b.build());
}

}  // namespace testpsd
