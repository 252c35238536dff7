#include "tools/make_samples/canvas.h"

#include "tools/make_samples/block_letters.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace make_samples {

Canvas::Canvas(int width, int height, int colorChannels)
    : width_(width),
      height_(height),
      colors_(static_cast<size_t>(colorChannels), std::vector<float>(static_cast<size_t>(width) * height, 0.0f)),
      alpha_(static_cast<size_t>(width) * height, 0.0f) {}

void Canvas::set(int x, int y, const Color& color, float alpha) {
  for (size_t c = 0; c < colors_.size(); ++c) colors_[c][index(x, y)] = color[c];
  alpha_[index(x, y)] = alpha;
}

void Canvas::paint(const Coverage& coverage, const Paint& paintAt, float opacity) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const float a = std::clamp(coverage(x, y), 0.0f, 1.0f) * opacity;
      if (a <= 0.0f) continue;
      const Color src = paintAt(x, y);
      const size_t i = index(x, y);
      const float below = alpha_[i] * (1.0f - a);
      const float out = a + below;
      for (size_t c = 0; c < colors_.size(); ++c) {
        colors_[c][i] = (src[c] * a + colors_[c][i] * below) / out;
      }
      alpha_[i] = out;
    }
  }
}

void Canvas::paintCanvas(const Canvas& top, float opacity) {
  paint([&](int x, int y) { return top.alpha(x, y); },
        [&](int x, int y) {
          Color c(colors_.size());
          for (size_t k = 0; k < c.size(); ++k) c[k] = top.color(static_cast<int>(k), x, y);
          return c;
        },
        opacity);
}

uint16_t quantize(float value, uint16_t depth) {
  const float top = depth == 16 ? 65535.0f : 255.0f;
  return static_cast<uint16_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * top));
}

Plane Canvas::colorPlane(int channel, uint16_t depth) const {
  Plane out(colors_[channel].size());
  for (size_t i = 0; i < out.size(); ++i) out[i] = quantize(colors_[channel][i], depth);
  return out;
}

Plane Canvas::alphaPlane(uint16_t depth) const {
  Plane out(alpha_.size());
  for (size_t i = 0; i < out.size(); ++i) out[i] = quantize(alpha_[i], depth);
  return out;
}

Plane Canvas::colorPlaneOverWhite(int channel, uint16_t depth) const {
  Plane out(alpha_.size());
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = quantize(colors_[channel][i] * alpha_[i] + (1.0f - alpha_[i]), depth);
  }
  return out;
}

Canvas Canvas::quantized(uint16_t depth) const {
  const float top = depth == 16 ? 65535.0f : 255.0f;
  Canvas out(width_, height_, colorChannels());
  for (size_t c = 0; c < colors_.size(); ++c) {
    for (size_t i = 0; i < alpha_.size(); ++i) out.colors_[c][i] = quantize(colors_[c][i], depth) / top;
  }
  for (size_t i = 0; i < alpha_.size(); ++i) out.alpha_[i] = quantize(alpha_[i], depth) / top;
  return out;
}

std::vector<int> Canvas::opaqueBounds() const {
  int left = width_, top = height_, right = 0, bottom = 0;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (quantize(alpha(x, y), 8) == 0) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x + 1);
      bottom = std::max(bottom, y + 1);
    }
  }
  if (right == 0) return {0, 0, 0, 0};
  return {left, top, right, bottom};
}

Plane Canvas::crop(int channel, int left, int top, int right, int bottom, uint16_t depth) const {
  Plane out;
  out.reserve(static_cast<size_t>(right - left) * (bottom - top));
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      out.push_back(quantize(channel < 0 ? alpha(x, y) : color(channel, x, y), depth));
    }
  }
  return out;
}

Coverage disk(float centerX, float centerY, float radius) {
  return [=](int x, int y) {
    const float d = std::hypot(x + 0.5f - centerX, y + 0.5f - centerY);
    return std::clamp(radius + 0.5f - d, 0.0f, 1.0f);
  };
}

Coverage ring(float centerX, float centerY, float outer, float inner) {
  const Coverage out = disk(centerX, centerY, outer);
  const Coverage in = disk(centerX, centerY, inner);
  return [=](int x, int y) { return std::min(out(x, y), 1.0f - in(x, y)); };
}

Coverage rectangle(int left, int top, int right, int bottom) {
  return [=](int x, int y) { return x >= left && x < right && y >= top && y < bottom ? 1.0f : 0.0f; };
}

Coverage blockText(const char* text, int block, int left, int top) {
  return [t = std::string(text), block, left, top](int x, int y) {
    return textCovers(t, block, x - left, y - top) ? 1.0f : 0.0f;
  };
}

Paint flat(Color color) {
  return [color = std::move(color)](int, int) { return color; };
}

Paint verticalGradient(Color from, Color to, int top, int bottom) {
  return [=](int, int y) {
    const float t = std::clamp((y - top) / static_cast<float>(std::max(1, bottom - top)), 0.0f, 1.0f);
    Color c(from.size());
    for (size_t k = 0; k < c.size(); ++k) c[k] = from[k] + (to[k] - from[k]) * t;
    return c;
  };
}

}  // namespace make_samples
