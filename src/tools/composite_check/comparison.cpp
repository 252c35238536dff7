/*
 * Measures how far a layered image file's stored merged image differs from a composite rebuilt
 * from its layers. Both are read row by row in step over the same channels: the colour channels,
 * plus the merged transparency when the file has one. It reports the share of differing pixels,
 * the PSNR, the composite's warnings and the elapsed time.
 */
#include "tools/composite_check/comparison.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/composite/layer_composite.h"
#include "engine/io/mapped_file.h"
#include "engine/psd/merged_image.h"
#include "engine/psd/psd_sections.h"

namespace compositecheck {
namespace {

// Sample i of a row in 0..255 (floats clamped to 0..1 first).
double level(const uint8_t* row, size_t i, uint16_t depth) {
  // Samples are big-endian. Any depth other than 8 or 16 is read as 32-bit float.
  switch (depth) {
    case 8: return row[i];
    // Dividing by 257 maps 65535 to exactly 255.
    case 16: return (row[2 * i] << 8 | row[2 * i + 1]) / 257.0;
    default: {
      const uint8_t* p = row + 4 * i;
      const uint32_t bits = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
      float f;
      std::memcpy(&f, &bits, sizeof f);
      // Only NaN fails f == f, and it is taken as 0.
      if (!(f == f)) f = 0;
      return 255.0 * (f < 0 ? 0 : (f > 1 ? 1 : f));
    }
  }
}

}  // namespace

Comparison compareComposite(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  engine::MappedFile file(path);
  const engine::PsdSections sections = engine::readPsdSections(file);
  std::vector<uint16_t> channels;
  for (uint16_t c = 0; c < sections.info.colorChannels; ++c) channels.push_back(c);
  // The transparency channel's index equals the number of colour channels, so it comes last.
  if (sections.info.hasMergedTransparency) channels.push_back(sections.info.colorChannels);

  auto merged = engine::openMergedImage(file, sections, channels);
  auto composite = engine::openLayerComposite(file, sections, channels);
  const engine::RowFormat& f = merged->format();
  // A row buffer holds one plane per channel, each channelRowBytes long. Channel c of pixel x is
  // therefore read from the row start plus c × plane.
  std::vector<uint8_t> a(f.rowBytes()), b(f.rowBytes());
  const size_t plane = f.channelRowBytes();
  const int alpha = sections.info.hasMergedTransparency ? int(sections.info.colorChannels) : -1;
  double squared = 0;
  uint64_t differing = 0;
  for (uint32_t y = 0; y < f.height; ++y) {
    merged->readRow(a.data());
    composite->readRow(b.data());
    for (uint32_t x = 0; x < f.width; ++x) {
      // Where both images are fully transparent the colour shows nowhere
      // (the editor stores white there, some other programs black), so
      // only the transparency is compared.
      const bool bothClear = alpha >= 0 && level(a.data() + alpha * plane, x, f.depth) == 0 &&
                             level(b.data() + alpha * plane, x, f.depth) == 0;
      bool off = false;
      // For clear pixels the loop starts at the last channel, transparency, and compares it alone.
      for (size_t c = bothClear ? size_t(alpha) : 0; c < channels.size(); ++c) {
        const double d = level(a.data() + c * plane, x, f.depth) - level(b.data() + c * plane, x, f.depth);
        squared += d * d;
        // A pixel counts as differing when any compared channel is off by more than 2 levels out
        // of 255.
        off = off || std::fabs(d) > 2.0;
      }
      differing += off;
    }
  }
  Comparison out;
  const double pixels = double(f.width) * f.height;
  out.differingShare = differing / pixels;
  // The mean is taken over every channel of every pixel, including pixels where only transparency
  // was compared.
  const double mse = squared / (pixels * channels.size());
  // For example, mse = 6.5025 gives 10 × log10(65025 / 6.5025) = 10 × log10(10000) = 40 dB.
  // Identical images give infinity.
  out.psnr = mse == 0 ? std::numeric_limits<double>::infinity() : 10 * std::log10(255.0 * 255.0 / mse);
  out.warningTexts = engine::compositeWarnings(*composite);
  out.warnings = static_cast<int>(out.warningTexts.size());
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return out;
}

}  // namespace compositecheck
