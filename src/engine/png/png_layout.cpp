#include "engine/png/png_layout.h"

#include <algorithm>

#include "engine/png/png_error.h"

namespace engine {

namespace {

// PNG stores sizes as 31-bit values.
constexpr uint32_t kMaxDimension = 0x7FFFFFFFu;

bool depthAllowed(PngColorType type, unsigned depth) {
  switch (type) {
    case PngColorType::Gray: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case PngColorType::Palette: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case PngColorType::Rgb:
    case PngColorType::GrayAlpha:
    case PngColorType::Rgba: return depth == 8 || depth == 16;
  }
  return false;
}

bool knownColorType(PngColorType type) {
  switch (type) {
    case PngColorType::Gray:
    case PngColorType::Rgb:
    case PngColorType::Palette:
    case PngColorType::GrayAlpha:
    case PngColorType::Rgba: return true;
  }
  return false;
}

// A profile name is 1 to 79 printable Latin-1 characters without leading,
// trailing or doubled spaces (the rule for PNG keywords).
bool validKeyword(const std::string& name) {
  if (name.empty() || name.size() > 79 || name.front() == ' ' || name.back() == ' ') return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (!((c >= 32 && c <= 126) || c >= 161)) return false;
    if (c == ' ' && i > 0 && name[i - 1] == ' ') return false;
  }
  return true;
}

[[noreturn]] void fail(const std::string& why) { throw PngError("Cannot write the PNG image: " + why + "."); }

}  // namespace

unsigned pngChannels(PngColorType type) {
  switch (type) {
    case PngColorType::Gray:
    case PngColorType::Palette: return 1;
    case PngColorType::GrayAlpha: return 2;
    case PngColorType::Rgb: return 3;
    case PngColorType::Rgba: return 4;
  }
  return 1;
}

unsigned pngBitsPerPixel(const PngImageSpec& spec) { return pngChannels(spec.colorType) * spec.bitDepth; }

size_t pngRowBytes(uint32_t width, const PngImageSpec& spec) {
  const uint64_t bits = uint64_t{width} * pngBitsPerPixel(spec);
  return static_cast<size_t>((bits + 7) / 8);
}

unsigned pngFilterDistance(const PngImageSpec& spec) { return std::max(1u, pngBitsPerPixel(spec) / 8); }

void checkPngSpec(const PngImageSpec& spec) {
  if (spec.width == 0 || spec.height == 0) fail("the image has no pixels");
  if (spec.width > kMaxDimension || spec.height > kMaxDimension) fail("the image is larger than PNG allows");
  if (!knownColorType(spec.colorType)) fail("unknown colour type " + std::to_string(static_cast<int>(spec.colorType)));
  if (!depthAllowed(spec.colorType, spec.bitDepth))
    fail("bit depth " + std::to_string(spec.bitDepth) + " is not allowed for colour type " +
         std::to_string(static_cast<int>(spec.colorType)));

  const bool isPalette = spec.colorType == PngColorType::Palette;
  const bool hasAlpha = spec.colorType == PngColorType::GrayAlpha || spec.colorType == PngColorType::Rgba;
  const size_t entries = spec.palette.size() / 3;
  if (spec.palette.size() % 3 != 0) fail("the palette is not made of RGB triples");
  if (isPalette) {
    if (entries == 0) fail("a palette image needs a palette");
    if (entries > 256 || entries > (size_t{1} << spec.bitDepth))
      fail("the palette has " + std::to_string(entries) + " entries, more than bit depth " +
           std::to_string(spec.bitDepth) + " can index");
  } else if (!spec.palette.empty()) {
    if (spec.colorType == PngColorType::Gray || spec.colorType == PngColorType::GrayAlpha)
      fail("a gray image cannot carry a palette");
    if (entries > 256) fail("a suggested palette has more than 256 entries");
  }

  if (!spec.transparency.empty()) {
    if (hasAlpha) fail("an image with an alpha channel cannot also carry a transparent colour");
    if (isPalette) {
      if (spec.transparency.size() > entries) fail("there are more transparency entries than palette entries");
    } else {
      const size_t samples = spec.colorType == PngColorType::Gray ? 1 : 3;
      if (spec.transparency.size() != samples * 2) fail("the transparent colour has the wrong size");
      for (size_t i = 0; i < samples; ++i) {
        const unsigned value = (unsigned{spec.transparency[2 * i]} << 8) | spec.transparency[2 * i + 1];
        if (value >= (1u << spec.bitDepth)) fail("the transparent colour does not fit the bit depth");
      }
    }
  }

  if (!spec.iccProfile.empty()) {
    if (spec.srgb) fail("an image cannot carry both an ICC profile and an sRGB chunk");
    if (!validKeyword(spec.iccName)) fail("the ICC profile name \"" + spec.iccName + "\" is not a valid PNG keyword");
  }
  if ((spec.pixelsPerMeterX == 0) != (spec.pixelsPerMeterY == 0))
    fail("the resolution needs both a horizontal and a vertical value");
}

}  // namespace engine
