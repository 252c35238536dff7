/*
 * Turns a PsdDocument into bytes through psdwriter::PsdBuilder. writePsd first checks the
 * document: the channel count for the mode, the depth, a non-empty size, and layers only at 8
 * bits. It then copies the header fields and adds the resolution, version-info and optional ICC
 * resources. Each layer goes through layerOf and each merged plane through sampleBytes, and build
 * runs last.
 */
#include "tools/make_samples/psd_writer.h"

#include <stdexcept>
#include <string_view>

#include "psd_writer/psd_builder.h"

namespace make_samples {
namespace {

constexpr std::string_view kWriterName = "Tessavane sample maker";

int colorChannelsOf(ColorMode mode) {
  switch (mode) {
    case ColorMode::Grayscale: return 1;
    case ColorMode::Rgb: return 3;
    case ColorMode::Cmyk: return 4;
  }
  return 0;
}

psdwriter::Layer layerOf(const Layer& layer, Compression compression) {
  psdwriter::Layer l;
  l.name = layer.name;
  // The builder's rectangle is ordered top, left, bottom, right.
  l.rect = {layer.top, layer.left, layer.bottom, layer.right};
  l.channels = layer.channels;
  l.channelIds = layer.channelIds;
  if (l.channelIds.size() != l.channels.size())
    throw std::invalid_argument("a layer's channel ids do not match its channels");
  l.opacity = layer.opacity;
  // Every layer takes the document's compression.
  l.compression = static_cast<uint16_t>(compression);
  return l;
}

}  // namespace

std::vector<uint8_t> writePsd(const PsdDocument& d) {
  // For example, RGB with merged transparency expects 3 + 1 = 4 planes.
  const size_t expectedChannels = colorChannelsOf(d.mode) + (d.mergedTransparency ? 1u : 0u);
  if (d.merged.size() != expectedChannels)
    throw std::invalid_argument("the merged image has the wrong number of channels");
  if (d.depth != 8 && d.depth != 16) throw std::invalid_argument("only 8 and 16 bits are written");
  if (d.width == 0 || d.height == 0) throw std::invalid_argument("the picture is empty");
  // Layers of deeper documents belong in a tagged block of their own, which
  // this writer does not make.
  if (!d.layers.empty() && d.depth != 8) throw std::invalid_argument("layers are written at 8 bits only");

  psdwriter::PsdBuilder b;
  b.mode = static_cast<uint16_t>(d.mode);
  b.depth = d.depth;
  b.width = d.width;
  b.height = d.height;
  b.channels = static_cast<uint16_t>(expectedChannels);
  b.resources.push_back({1005, psdwriter::resolutionResource(d.resolution)});
  b.resources.push_back({1057, psdwriter::versionInfoResource(true, kWriterName)});
  if (!d.iccProfile.empty()) b.resources.push_back({1039, d.iccProfile});
  for (const Layer& layer : d.layers) b.layers.push_back(layerOf(layer, d.compression));
  b.mergedTransparency = d.mergedTransparency;
  b.compression = static_cast<uint16_t>(d.compression);
  b.rleShortestRun = 3;
  for (const Plane& plane : d.merged) {
    // The product is computed in size_t: a 320 x 200 document needs 64000 samples per plane.
    if (plane.size() != size_t{d.width} * d.height) throw std::invalid_argument("a plane does not fit its size");
    b.planes.push_back(psdwriter::sampleBytes(plane, d.depth));
  }
  return b.build();
}

}  // namespace make_samples
