#pragma once
// How the editor shows each channel beyond the mode's own, or every channel
// of a multichannel document: its colour, its solidity and its kind, from
// the DisplayInfo image resources. The newer one (1077) is u32 version 1,
// then per channel 13 bytes: u16 colour space, four u16 components, u16
// opacity (solidity, 0..100) and u8 kind (0 alpha of selected areas, 1
// alpha of masked areas, 2 spot ink); the older one (1007) has the same
// entries without the version, each padded to 14 bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

class ByteCursor;

struct ChannelDisplay {
  enum class Kind : uint8_t { SelectedAreas = 0, MaskedAreas = 1, Spot = 2 };
  // The colour as sRGB-encoded red, green and blue in 0..1 (components of
  // another space converted plainly: CMYK as R = (1 - C)(1 - K), Lab from
  // D50, HSB, gray); nothing for a colour space the engine does not know.
  std::optional<std::array<float, 3>> rgb;
  float solidity = 0;  // 0 = the ink only darkens what is below it, 1 = it covers it
  Kind kind = Kind::SelectedAreas;
};

// Reads the entries of a DisplayInfo resource; `versioned` for 1077. Stops
// at the first entry that does not fit in the block.
std::vector<ChannelDisplay> readDisplayInfo(ByteCursor block, bool versioned);

}  // namespace engine
