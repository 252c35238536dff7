// Writes the document fuzzer's layered seeds (fuzz/psd_reader/seeds/layers_*)
// with the project's document writer, when SEED_DIR names a folder:
//   SEED_DIR=fuzz/psd_reader/seeds build/bin/engine_composite_tests --gtest_filter='FuzzSeeds.*'
// They give the fuzzer a way into the compositor: effects of every kind, a
// pattern, groups, masks with density and feather, a vector mask, knockout,
// clipping, an adjustment, RLE and ZIP channels, groups nested deep, and a
// canvas claimed far larger than its layers. Skipped otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "psd_writer/layer_effects.h"
#include "psd_writer/layered_psd.h"
#include "psd_writer/vector_mask.h"

namespace compositetest {

using namespace psdwriter;  // the documents are built with the project's writer

namespace {

LayeredPsd effectsOnASquare() {
  LayeredPsd doc;
  doc.width = doc.height = 12;
  Layer bg = doc.solid({0, 0, 12, 12}, {0, 0, 255});
  bg.alpha = false;
  bg.channels.pop_back();
  bg.compression = 1;
  doc.layers.push_back(bg);
  Layer square = doc.solid({3, 3, 9, 9}, {255, 0, 0}, 200);
  square.compression = 1;
  square.fillOpacity = 128;
  std::vector<Item> stroke = effectBasics(true, 80, 255, 255, 0);
  stroke.push_back(enumeration("Styl", "FStl", "CtrF"));
  stroke.push_back(enumeration("PntT", "FrFl", "SClr"));
  stroke.push_back(pixels("Sz  ", 2));
  std::vector<Item> shadow = effectBasics(true, 60, 0, 0, 0);
  shadow.push_back(pixels("Dstn", 2));
  shadow.push_back(pixels("blur", 3));
  shadow.push_back(angle("lagl", 120));
  const std::vector<Item> bevel{boolean("enab", true),
                                enumeration("bvlS", "BESl", "InrB"),
                                enumeration("bvlT", "bvlT", "SfBL"),
                                pixels("blur", 3),
                                angle("lagl", 135),
                                angle("Lald", 30)};
  square.effectsBlock =
      effectsBlock({object("SoFi", "SoFi", effectBasics(true, 50, 0, 255, 0)), object("FrFX", "FrFX", stroke),
                    object("DrSh", "DrSh", shadow), object("IrSh", "IrSh", shadow),
                    object("OrGl", "OrGl", effectBasics(true, 70, 255, 255, 255)), object("ebbl", "ebbl", bevel),
                    object("patternFill", "patternFill", patternOverlay("tile", 100))});
  doc.globalBlocks = patternBlock("tile", 2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
  doc.layers.push_back(square);
  return doc;
}

LayeredPsd groupsAndMasks() {
  LayeredPsd doc;
  doc.width = doc.height = 10;
  Layer start;
  start.kind = Layer::Kind::GroupStart;
  doc.layers.push_back(start);
  Layer multiplied = doc.solid({0, 0, 10, 10}, {10, 200, 30});
  multiplied.compression = 3;
  multiplied.blendKey = "mul ";
  Mask mask;
  mask.rect = {2, 2, 8, 8};
  mask.samples.assign(36, 180);
  mask.density = 200;
  mask.feather = 1.5;
  multiplied.masks.push_back(mask);
  doc.layers.push_back(multiplied);
  Layer knockedOut = doc.solid({1, 1, 9, 9}, {250, 20, 30}, 128);
  knockedOut.compression = 2;
  knockedOut.knockout = 1;
  knockedOut.blocks.push_back({"vmsk", vectorMask({{0.1, 0.1}, {0.9, 0.2}, {0.5, 0.9}})});
  doc.layers.push_back(knockedOut);
  Layer clipped = doc.solid({0, 0, 5, 10}, {0, 0, 0});
  clipped.clipped = true;
  clipped.blendKey = "hMix";
  doc.layers.push_back(clipped);
  Layer end;
  end.kind = Layer::Kind::GroupEnd;
  end.groupBlendKey = "norm";
  end.fillOpacity = 100;
  doc.layers.push_back(end);
  Layer invert;
  invert.alpha = false;
  invert.blocks.push_back({"nvrt", {}});
  doc.layers.push_back(invert);
  return doc;
}

// 40 isolated groups, one inside the other, around a small layer.
LayeredPsd nestedGroups() {
  LayeredPsd doc;
  doc.width = doc.height = 16;
  for (int i = 0; i < 40; ++i) {
    Layer start;
    start.kind = Layer::Kind::GroupStart;
    doc.layers.push_back(start);
  }
  Layer square = doc.solid({4, 4, 12, 12}, {255, 128, 0}, 200);
  square.compression = 1;
  doc.layers.push_back(square);
  for (int i = 0; i < 40; ++i) {
    Layer end;
    end.kind = Layer::Kind::GroupEnd;
    end.groupBlendKey = i % 2 ? "mul " : "norm";
    doc.layers.push_back(end);
  }
  return doc;
}

// A canvas claimed 30000 x 30000 holding two small layers: built one row
// tall, with a ZIP merged image that is never decoded, then the header's
// height changed.
std::vector<uint8_t> sparseCanvas() {
  LayeredPsd doc;
  doc.width = 30000;
  doc.height = 1;
  for (int32_t top : {100, 29000}) {
    Layer l = doc.solid({top, top, top + 8, top + 8}, {0, 200, 100});
    l.compression = 1;
    doc.layers.push_back(l);
  }
  PsdBuilder b = doc.document();
  b.compression = 2;
  std::vector<uint8_t> bytes = b.build();
  const uint32_t height = 30000;
  for (int i = 0; i < 4; ++i) bytes[14 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
  return bytes;
}

TEST(FuzzSeeds, Write) {
  const char* dir = std::getenv("SEED_DIR");
  if (!dir) GTEST_SKIP() << "SEED_DIR not set";
  writeFile(std::string(dir) + "/layers_effects.psd", effectsOnASquare().build());
  writeFile(std::string(dir) + "/layers_groups_masks.psd", groupsAndMasks().build());
  writeFile(std::string(dir) + "/layers_nested_groups.psd", nestedGroups().build());
  writeFile(std::string(dir) + "/layers_sparse_canvas.psd", sparseCanvas());
}

}  // namespace
}  // namespace compositetest
