#pragma once
// The sample documents as the sample maker draws them, and their bytes as
// written by the project's document writer (src/psd_writer): version 1
// (".psd"); image resources for the resolution (1005), the version info
// saying the merged image is real (1057) and the ICC profile (1039) when
// there is one; the layers, bottom first, with their channels in the order
// given; and the merged image, every channel in turn. The layer count is
// negative when the merged image carries its transparency, which is how a
// reader tells that extra channel from a saved alpha channel. RLE packs
// runs of three bytes or more.
#include <cstdint>
#include <string>
#include <vector>

namespace make_samples {

enum class ColorMode : uint16_t { Grayscale = 1, Rgb = 3, Cmyk = 4 };
enum class Compression : uint16_t { Raw = 0, Rle = 1 };

// One channel, row by row: 8-bit samples hold 0..255, 16-bit ones 0..65535.
using Plane = std::vector<uint16_t>;

struct Layer {
  std::string name;  // ASCII, at most 255 characters
  int32_t top = 0, left = 0, bottom = 0, right = 0;
  // Channel ids: 0, 1, ... for the colour channels, -1 for transparency.
  std::vector<int16_t> channelIds;
  std::vector<Plane> channels;  // each (bottom - top) * (right - left) samples
  uint8_t opacity = 255;
};

struct PsdDocument {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t depth = 8;  // 8 or 16
  ColorMode mode = ColorMode::Rgb;
  Compression compression = Compression::Rle;
  // The flattened picture: the mode's colour channels, then the merged
  // transparency when `mergedTransparency` is set. CMYK samples are stored
  // as the format keeps them: 0 is full ink.
  std::vector<Plane> merged;
  bool mergedTransparency = false;
  std::vector<Layer> layers;  // bottom first
  std::vector<uint8_t> iccProfile;
  uint32_t resolution = 72;  // pixels per inch
};

// The document's bytes. Throws std::invalid_argument when the planes do not
// fit the stated sizes.
std::vector<uint8_t> writePsd(const PsdDocument& document);

}  // namespace make_samples
