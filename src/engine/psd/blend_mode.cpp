#include "engine/psd/blend_mode.h"

#include <cstring>

namespace engine {
namespace {

struct ModeKey {
  char key[5];
  BlendMode mode;
  const char* name;
};

constexpr ModeKey kModes[] = {
    {"pass", BlendMode::PassThrough, "pass through"},
    {"norm", BlendMode::Normal, "normal"},
    {"diss", BlendMode::Dissolve, "dissolve"},
    {"dark", BlendMode::Darken, "darken"},
    {"mul ", BlendMode::Multiply, "multiply"},
    {"idiv", BlendMode::ColorBurn, "colour burn"},
    {"lbrn", BlendMode::LinearBurn, "linear burn"},
    {"dkCl", BlendMode::DarkerColor, "darker colour"},
    {"lite", BlendMode::Lighten, "lighten"},
    {"scrn", BlendMode::Screen, "screen"},
    {"div ", BlendMode::ColorDodge, "colour dodge"},
    {"lddg", BlendMode::LinearDodge, "linear dodge"},
    {"lgCl", BlendMode::LighterColor, "lighter colour"},
    {"over", BlendMode::Overlay, "overlay"},
    {"sLit", BlendMode::SoftLight, "soft light"},
    {"hLit", BlendMode::HardLight, "hard light"},
    {"vLit", BlendMode::VividLight, "vivid light"},
    {"lLit", BlendMode::LinearLight, "linear light"},
    {"pLit", BlendMode::PinLight, "pin light"},
    {"hMix", BlendMode::HardMix, "hard mix"},
    {"diff", BlendMode::Difference, "difference"},
    {"smud", BlendMode::Exclusion, "exclusion"},
    {"fsub", BlendMode::Subtract, "subtract"},
    {"fdiv", BlendMode::Divide, "divide"},
    {"hue ", BlendMode::Hue, "hue"},
    {"sat ", BlendMode::Saturation, "saturation"},
    {"colr", BlendMode::Color, "colour"},
    {"lum ", BlendMode::Luminosity, "luminosity"},
};

}  // namespace

std::optional<BlendMode> blendModeFromKey(const uint8_t key[4]) {
  for (const auto& m : kModes) {
    if (std::memcmp(key, m.key, 4) == 0) return m.mode;
  }
  return std::nullopt;
}

const char* blendModeName(BlendMode mode) {
  for (const auto& m : kModes) {
    if (m.mode == mode) return m.name;
  }
  return "unknown";
}

}  // namespace engine
