#include "engine/color/ink_overprint.h"

#include <algorithm>
#include <cmath>

#include "engine/psd/psd_sections.h"

namespace engine {

std::vector<Ink> multichannelInks(const PsdSections& s) {
  const unsigned channels = s.info.colorChannels;
  const auto& display = s.channelDisplay;
  const bool allSpot = display.size() >= channels &&
                       std::all_of(display.begin(), display.begin() + channels, [](const ChannelDisplay& d) {
                         return d.kind == ChannelDisplay::Kind::Spot && d.rgb;
                       });
  if (s.info.mode != ColorMode::Multichannel || channels < 2 || (channels < 4 && !allSpot)) return {};
  // Process inks, for channels the resource leaves out.
  static const std::array<float, 3> kProcess[] = {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {0, 0, 0}};
  std::vector<Ink> inks;
  for (unsigned c = 0; c < channels; ++c) {
    Ink ink;
    ink.channel = c;
    if (c < display.size() && display[c].rgb) {
      ink.rgb = *display[c].rgb;
      ink.solidity = display[c].solidity;
    } else if (c < 4) {
      ink.rgb = kProcess[c];
    } else {
      continue;
    }
    inks.push_back(ink);
  }
  return inks;
}

template <typename T>
void overprintInks(const std::vector<Ink>& inks, const T* colors, unsigned channels, uint32_t width, uint32_t max,
                   T* rgb) {
  const float scale = 1.0f / static_cast<float>(max);
  for (uint32_t x = 0; x < width; ++x) {
    const T* px = colors + size_t{x} * channels;
    float out[3] = {1, 1, 1};
    for (const Ink& ink : inks) {
      const float a = 1 - px[ink.channel] * scale;
      if (a <= 0) continue;
      for (unsigned k = 0; k < 3; ++k) {
        const float printed = (1 - ink.solidity) * out[k] * ink.rgb[k] + ink.solidity * ink.rgb[k];
        out[k] += a * (printed - out[k]);
      }
    }
    for (unsigned k = 0; k < 3; ++k)
      rgb[size_t{x} * 3 + k] = static_cast<T>(std::lround(std::clamp(out[k], 0.0f, 1.0f) * static_cast<float>(max)));
  }
}

template void overprintInks<uint8_t>(const std::vector<Ink>&, const uint8_t*, unsigned, uint32_t, uint32_t, uint8_t*);
template void overprintInks<uint16_t>(const std::vector<Ink>&, const uint16_t*, unsigned, uint32_t, uint32_t,
                                      uint16_t*);

}  // namespace engine
