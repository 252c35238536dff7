#pragma once
// The PNG image header and the facts derived from it: which depth goes with
// which colour type, how many bytes a row takes, and how far back the row
// filters look. Kept apart from the writer so the rules sit in one place.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class PngColorType : uint8_t { Gray = 0, Rgb = 2, Palette = 3, GrayAlpha = 4, Rgba = 6 };

struct PngImageSpec {
  uint32_t width = 0, height = 0;
  uint8_t bitDepth = 8;
  PngColorType colorType = PngColorType::Rgb;
  bool interlaced = false;
  std::vector<uint8_t> palette;       // RGB triples, 1 to 256 entries (Palette), optional for Rgb/Rgba
  std::vector<uint8_t> transparency;  // tRNS payload: alpha per palette entry, or the one transparent gray/RGB value
  std::vector<uint8_t> iccProfile;    // empty = none
  std::string iccName = "ICC profile";
  bool srgb = false;                                  // write an sRGB chunk (perceptual intent); excludes iccProfile
  uint32_t pixelsPerMeterX = 0, pixelsPerMeterY = 0;  // 0 = no pHYs
};

// Samples per pixel of a colour type.
unsigned pngChannels(PngColorType type);

// Bits per pixel: channels times depth.
unsigned pngBitsPerPixel(const PngImageSpec& spec);

// Bytes of one row of `width` pixels in PNG layout, without the filter byte.
// Cannot overflow: width is at most 2^31 - 1 and a pixel at most 64 bits.
size_t pngRowBytes(uint32_t width, const PngImageSpec& spec);

// The distance, in bytes, between a byte and the matching byte of the pixel
// to its left, as the row filters use it (at least 1 for sub-byte pixels).
unsigned pngFilterDistance(const PngImageSpec& spec);

// Throws PngError naming the first rule `spec` breaks: image size, a depth
// the colour type does not allow, palette or transparency of the wrong size,
// an unusable profile name, both an ICC profile and sRGB, half a resolution.
void checkPngSpec(const PngImageSpec& spec);

}  // namespace engine
