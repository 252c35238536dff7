#pragma once
// Adam7 interlacing: seven passes over the image, each a smaller image made
// of every pixel on a grid (pass 1 takes one pixel in 8x8, pass 7 every other
// row), so a viewer can show a coarse picture early.
#include <cstddef>
#include <cstdint>

namespace engine {

struct Adam7Pass {
  uint32_t startX, startY, stepX, stepY;
  uint32_t width, height;  // of this pass for the given image; either may be 0
};

// Pass 0 to 6 for an image of width x height.
Adam7Pass adam7Pass(int pass, uint32_t width, uint32_t height);

// Copies the pixels of `pass` from one full-image row into `out` (a packed
// pass row of pngRowBytes(pass.width) bytes; unused low bits of the last
// byte are zero).
void extractAdam7Row(const uint8_t* imageRow, unsigned bitsPerPixel, const Adam7Pass& pass, uint8_t* out);

}  // namespace engine
