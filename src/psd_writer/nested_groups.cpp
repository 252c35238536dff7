#include "psd_writer/nested_groups.h"

#include <utility>

namespace psdwriter {

LayeredPsd nestedGroups(uint32_t width, uint32_t height, size_t depth, bool hiddenLayers,
                        std::vector<uint16_t> background, Layer inner) {
  LayeredPsd doc;
  doc.width = width;
  doc.height = height;
  Layer bg = doc.solid({0, 0, static_cast<int32_t>(height), static_cast<int32_t>(width)}, std::move(background));
  bg.alpha = false;
  bg.channels.pop_back();
  bg.compression = 1;
  doc.layers.push_back(bg);
  for (size_t i = 0; i < depth; ++i) {
    Layer start;
    start.kind = Layer::Kind::GroupStart;
    doc.layers.push_back(start);
    if (hiddenLayers) {
      Layer hidden = doc.solid({0, 0, 1, 1}, {0, 255, 0});
      hidden.hidden = true;
      doc.layers.push_back(hidden);
    }
  }
  doc.layers.push_back(std::move(inner));
  for (size_t i = 0; i < depth; ++i) {
    Layer end;
    end.kind = Layer::Kind::GroupEnd;
    end.groupBlendKey = "mul ";
    doc.layers.push_back(end);
  }
  return doc;
}

}  // namespace psdwriter
