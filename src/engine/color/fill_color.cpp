#include "engine/color/fill_color.h"

#include <algorithm>

namespace engine {

std::array<float, 8> fillColor(const Adjustment& a, ColorMode mode, uint16_t /*depth*/) {
  std::array<float, 8> out{};
  const auto& v = a.color;
  // The colour as RGB 0..1 for the modes that need it.
  float rgb[3] = {0, 0, 0};
  switch (a.model) {
    case Adjustment::Model::Rgb:
      for (int i = 0; i < 3; ++i) rgb[i] = static_cast<float>(v[i] / 255.0);
      break;
    case Adjustment::Model::Gray: rgb[0] = rgb[1] = rgb[2] = static_cast<float>(1 - v[0] / 100.0); break;
    case Adjustment::Model::Cmyk:
      for (int i = 0; i < 3; ++i) rgb[i] = static_cast<float>((1 - v[i] / 100.0) * (1 - v[3] / 100.0));
      break;
    case Adjustment::Model::Lab: rgb[0] = rgb[1] = rgb[2] = static_cast<float>(v[0] / 100.0); break;
  }
  for (float& x : rgb) x = std::clamp(x, 0.0f, 1.0f);
  switch (mode) {
    case ColorMode::Cmyk:
      if (a.model == Adjustment::Model::Cmyk) {
        for (int i = 0; i < 4; ++i) out[i] = static_cast<float>(1 - v[i] / 100.0);
      } else {
        for (int i = 0; i < 3; ++i) out[i] = rgb[i];
        out[3] = 1;
      }
      break;
    case ColorMode::Lab:
      if (a.model == Adjustment::Model::Lab) {
        out[0] = static_cast<float>(v[0] / 100.0);
        out[1] = static_cast<float>((v[1] + 128) / 255.0);
        out[2] = static_cast<float>((v[2] + 128) / 255.0);
      } else {
        out[0] = 0.299f * rgb[0] + 0.587f * rgb[1] + 0.114f * rgb[2];
        out[1] = out[2] = 128.0f / 255.0f;
      }
      break;
    case ColorMode::Rgb:
      for (int i = 0; i < 3; ++i) out[i] = rgb[i];
      break;
    default:
      out[0] = a.model == Adjustment::Model::Gray ? rgb[0] : 0.299f * rgb[0] + 0.587f * rgb[1] + 0.114f * rgb[2];
      break;
  }
  return out;
}

}  // namespace engine
