#include "engine/png/png_chunks.h"

#include <libdeflate.h>
#include <zlib.h>

#include <cstring>

#include "engine/png/png_error.h"

namespace engine {

namespace {

void putU32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void storeU32(uint8_t* out, uint32_t v) {
  out[0] = static_cast<uint8_t>(v >> 24);
  out[1] = static_cast<uint8_t>(v >> 16);
  out[2] = static_cast<uint8_t>(v >> 8);
  out[3] = static_cast<uint8_t>(v);
}

}  // namespace

void PngChunkWriter::signature() {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out_.write(kSignature, sizeof kSignature);
}

void PngChunkWriter::chunk(const char* type, std::initializer_list<std::span<const uint8_t>> parts) {
  uint64_t length = 0;
  for (const auto& p : parts) length += p.size();
  if (length > 0x7FFFFFFFu) throw PngError("Cannot write the PNG image: a chunk is larger than PNG allows.");

  uint8_t head[8];
  storeU32(head, static_cast<uint32_t>(length));
  std::memcpy(head + 4, type, 4);
  // libdeflate's CRC-32 uses carry-less multiplication where the processor
  // has it: several times zlib's speed, on the thread that writes the file.
  uint32_t crc = libdeflate_crc32(0, head + 4, 4);
  for (const auto& p : parts)
    if (!p.empty()) crc = libdeflate_crc32(crc, p.data(), p.size());
  uint8_t tail[4];
  storeU32(tail, crc);

  out_.write(head, sizeof head);
  for (const auto& p : parts)
    if (!p.empty()) out_.write(p.data(), p.size());
  out_.write(tail, sizeof tail);
}

std::vector<uint8_t> ihdrPayload(const PngImageSpec& spec) {
  std::vector<uint8_t> p;
  putU32(p, spec.width);
  putU32(p, spec.height);
  p.push_back(spec.bitDepth);
  p.push_back(static_cast<uint8_t>(spec.colorType));
  p.push_back(0);  // compression: deflate
  p.push_back(0);  // filter method: adaptive, five filter types
  p.push_back(spec.interlaced ? 1 : 0);
  return p;
}

std::vector<uint8_t> iccpPayload(const std::string& name, const std::vector<uint8_t>& profile) {
  std::vector<uint8_t> p(name.begin(), name.end());
  p.push_back(0);
  p.push_back(0);  // compression method: deflate
  uLongf packedSize = compressBound(static_cast<uLong>(profile.size()));
  const size_t start = p.size();
  p.resize(start + packedSize);
  if (compress2(p.data() + start, &packedSize, profile.data(), static_cast<uLong>(profile.size()), 9) != Z_OK)
    throw PngError("Cannot write the PNG image: the ICC profile could not be compressed.");
  p.resize(start + packedSize);
  return p;
}

std::vector<uint8_t> physPayload(uint32_t pixelsPerMeterX, uint32_t pixelsPerMeterY) {
  std::vector<uint8_t> p;
  putU32(p, pixelsPerMeterX);
  putU32(p, pixelsPerMeterY);
  p.push_back(1);  // unit: metre
  return p;
}

void writePngHeader(PngChunkWriter& chunks, const PngImageSpec& spec) {
  chunks.signature();
  chunks.chunk("IHDR", ihdrPayload(spec));
  if (!spec.iccProfile.empty()) {
    chunks.chunk("iCCP", iccpPayload(spec.iccName, spec.iccProfile));
  } else if (spec.srgb) {
    const uint8_t perceptual = 0;
    chunks.chunk("sRGB", std::span<const uint8_t>(&perceptual, 1));
  }
  if (spec.pixelsPerMeterX != 0) chunks.chunk("pHYs", physPayload(spec.pixelsPerMeterX, spec.pixelsPerMeterY));
  if (!spec.palette.empty()) chunks.chunk("PLTE", spec.palette);
  if (!spec.transparency.empty()) chunks.chunk("tRNS", spec.transparency);
}

}  // namespace engine
