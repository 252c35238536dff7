#pragma once
// Test oracle: decodes a PNG held in memory with libpng, which rejects bad
// CRCs, misplaced chunks and malformed image data. Warnings count as errors
// here, so anything libpng merely tolerates also fails the test.
#include <cstdint>
#include <string>
#include <vector>

namespace testpng {

struct Decoded {
  bool ok = false;
  std::string error;
  uint32_t width = 0, height = 0;
  int bitDepth = 0, colorType = 0, interlace = 0;
  std::vector<std::vector<uint8_t>> rows;  // de-interlaced, in PNG layout
  std::vector<uint8_t> palette, transparency, iccProfile;
  std::string iccName;
  bool srgb = false;
  uint32_t physX = 0, physY = 0;
  bool hasPhys = false;
};

Decoded decodePng(const std::vector<uint8_t>& file);

// The chunk types of the file in order, read by walking the container.
std::vector<std::string> chunkTypes(const std::vector<uint8_t>& file);

// Inflates the concatenated IDAT payloads with zlib and checks the stream
// ends exactly there, Adler-32 included. Returns the inflated size, or -1.
long long inflateIdat(const std::vector<uint8_t>& file);

}  // namespace testpng
