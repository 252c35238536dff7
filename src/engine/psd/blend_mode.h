#pragma once
// The editor's blend modes and their four-character keys in the layer
// records ("norm", "mul ", ...).
#include <cstdint>
#include <optional>

namespace engine {

enum class BlendMode : uint8_t {
  PassThrough,  // groups only: the children blend straight onto what is below
  Normal,
  Dissolve,
  Darken,
  Multiply,
  ColorBurn,
  LinearBurn,
  DarkerColor,
  Lighten,
  Screen,
  ColorDodge,
  LinearDodge,
  LighterColor,
  Overlay,
  SoftLight,
  HardLight,
  VividLight,
  LinearLight,
  PinLight,
  HardMix,
  Difference,
  Exclusion,
  Subtract,
  Divide,
  Hue,
  Saturation,
  Color,
  Luminosity,
};

// The mode of a key, or nothing for a key the editor does not write.
std::optional<BlendMode> blendModeFromKey(const uint8_t key[4]);
const char* blendModeName(BlendMode mode);

}  // namespace engine
