#pragma once
// The PNG container: the signature, and chunks framed as length, type,
// payload and the CRC-32 of type and payload. Also the payloads of the
// header chunks, built from an image description.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "engine/png/byte_sink.h"
#include "engine/png/png_layout.h"

namespace engine {

class PngChunkWriter {
 public:
  explicit PngChunkWriter(ByteSink& out) : out_(out) {}

  void signature();
  // One chunk whose payload is the parts one after another. `type` is the
  // four-letter chunk name. Throws PngError if the payload exceeds 2^31 - 1.
  void chunk(const char* type, std::initializer_list<std::span<const uint8_t>> parts);
  void chunk(const char* type, std::span<const uint8_t> payload) { chunk(type, {payload}); }

 private:
  ByteSink& out_;
};

std::vector<uint8_t> ihdrPayload(const PngImageSpec& spec);
// Profile name, a zero byte, compression method 0 and the zlib-compressed profile.
std::vector<uint8_t> iccpPayload(const std::string& name, const std::vector<uint8_t>& profile);
std::vector<uint8_t> physPayload(uint32_t pixelsPerMeterX, uint32_t pixelsPerMeterY);

// Writes the signature and every chunk that precedes the image data, in the
// order PNG requires: IHDR, iCCP or sRGB, pHYs, PLTE, tRNS.
void writePngHeader(PngChunkWriter& chunks, const PngImageSpec& spec);

}  // namespace engine
