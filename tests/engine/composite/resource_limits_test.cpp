// What the compositor's memory and work are bounded by: nested groups cost
// band rows, not band buffers, within the conversion's memory budget (and
// are refused past it); rows that no layer reaches cost no layer work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/memory_budget.h"
#include "engine/composite/composite_fixture.h"
#include "psd_writer/nested_groups.h"

namespace compositetest {

using namespace psdwriter;  // the documents are built with the project's writer

namespace {

// `depth` groups, one inside the other, each isolated (multiply), around a
// red square at rows [top, top + 2) of a gray background. With `hiddenLayers`
// each group also holds a hidden layer, so no group holds only the next
// and each level renders into a buffer of its own.
LayeredPsd nestedGroups(uint32_t width, uint32_t height, size_t depth, int32_t top, bool hiddenLayers = true) {
  return psdwriter::nestedGroups(width, height, depth, hiddenLayers, {128, 128, 128},
                                 LayeredPsd().solid({top, 1, top + 2, 3}, {255, 0, 0}));
}

std::vector<int> pixel(const Pixels& p, uint32_t x, uint32_t y) {
  return std::vector<int>(p.at(x, y), p.at(x, y) + p.channels);
}

TEST(ResourceLimits, DeepNestingCostsRowsAndStaysWithinTheBudget) {
  // 300 levels on a canvas 4000 wide: a band buffer a level would be
  // 300 x 4 MB; with the band shrunk to what the budget allows, each
  // level holds a few rows.
  struct Case {
    size_t depth;
    uint32_t width;
  } cases[] = {{1, 40}, {300, 4000}, {1000, 64}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.depth) + " levels, " + std::to_string(c.width) + " wide");
    engine::MemoryBudget budget(uint64_t{64} << 20);
    const Pixels p = composite(nestedGroups(c.width, 80, c.depth, 70), &budget);
    EXPECT_EQ(pixel(p, 2, 70), (std::vector<int>{128, 0, 0})) << "red multiplied with gray";
    EXPECT_EQ(pixel(p, 2, 69), (std::vector<int>{128, 128, 128}));
    EXPECT_EQ(pixel(p, 0, 71), (std::vector<int>{128, 128, 128}));
    EXPECT_LE(budget.peak(), uint64_t{24} << 20) << "a band buffer a level would take 300 x 4 MB";
    EXPECT_EQ(budget.used(), 0u) << "every buffer given back";
  }
}

TEST(ResourceLimits, ChainsOfGroupsHoldingOnlyTheNextFoldIntoOneBuffer) {
  // The same chain of groups, with and without a hidden layer beside each
  // inner group: folded, the inner groups only fade the content, in any
  // mode, opacity and mask, and the pixels are the same.
  struct Case {
    const char* mode;
    uint8_t opacity;
    bool masked;
  } cases[] = {
      {"mul ", 255, false}, {"norm", 128, false}, {"scrn", 200, true}, {"diff", 90, true}, {"lum ", 255, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " opacity " + std::to_string(c.opacity) + (c.masked ? " masked" : ""));
    Pixels both[2];
    for (bool hidden : {false, true}) {
      LayeredPsd doc = nestedGroups(4, 6, 3, 2, hidden);
      doc.layers[doc.layers.size() - 4] = doc.solid({2, 0, 4, 4}, {0, 90, 255}, 220);  // the content: a band
      for (size_t i = doc.layers.size() - 3; i < doc.layers.size(); ++i) {
        Layer& end = doc.layers[i];
        end.groupBlendKey = c.mode;
        end.opacity = c.opacity;
        if (c.masked) {
          Mask m;
          m.rect = {0, 0, 6, 2};
          m.samples = {255, 100, 255, 100, 255, 100, 255, 100, 255, 100, 255, 100};
          end.masks.push_back(m);
        }
      }
      both[hidden] = composite(doc);
    }
    for (uint32_t y = 0; y < 6; ++y)
      for (uint32_t x = 0; x < 4; ++x)
        for (unsigned ch = 0; ch < both[0].channels; ++ch)
          EXPECT_NEAR(both[0].at(x, y)[ch], both[1].at(x, y)[ch], 1) << x << "," << y << " channel " << ch;
  }
  // Folded, 300 levels on a canvas 4000 wide cost one buffer, not a row of
  // every level (19 MB).
  engine::MemoryBudget budget(uint64_t{64} << 20);
  const Pixels p = composite(nestedGroups(4000, 80, 300, 70, false), &budget);
  EXPECT_EQ(pixel(p, 2, 70), (std::vector<int>{128, 0, 0}));
  EXPECT_LE(budget.peak(), uint64_t{12} << 20);
}

TEST(ResourceLimits, NestingPastTheBudgetOrTheDepthLimitIsRefused) {
  struct Case {
    const char* name;
    size_t depth;
    uint32_t width;
    uint64_t budget;
    const char* message;
  } cases[] = {
      {"a row of every level passes the budget", 300, 4000, uint64_t{8} << 20, "memory budget of 8 MB"},
      {"deeper than the renderer walks", 1001, 8, 0, "nest more than 1000 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::MemoryBudget budget(c.budget);
    try {
      composite(nestedGroups(c.width, 4, c.depth, 0), &budget);
      ADD_FAILURE() << "not refused";
    } catch (const engine::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(budget.used(), 0u);
  }
}

TEST(ResourceLimits, LayersOpenAtOnceCountAgainstTheBudget) {
  // Every ZIP channel's reader holds an inflater: 300 overlapping layers
  // of four channels pass a 16 MB budget, 30 do not.
  for (size_t count : {30u, 300u}) {
    SCOPED_TRACE(std::to_string(count) + " layers");
    LayeredPsd doc;
    doc.width = doc.height = 8;
    for (size_t i = 0; i < count; ++i) {
      Layer l = doc.solid({0, 0, 8, 8}, {static_cast<uint16_t>(i % 256), 0, 0}, 128);
      l.compression = 2;
      doc.layers.push_back(l);
    }
    engine::MemoryBudget budget(uint64_t{16} << 20);
    try {
      composite(doc, &budget);
      EXPECT_EQ(count, 30u) << "not refused";
    } catch (const engine::Error& e) {
      EXPECT_EQ(count, 300u) << e.what();
      EXPECT_NE(std::string(e.what()).find("the row decoders of the layers"), std::string::npos) << e.what();
    }
    EXPECT_EQ(budget.used(), 0u) << "every decoder given back";
  }
}

TEST(ResourceLimits, BandsNoLayerReachesStayEmptyButFillsReachEveryBand) {
  // A canvas wide enough for bands of a few rows; a small layer far down,
  // and (in the second case) a fill layer, which covers every row.
  for (bool fill : {false, true}) {
    SCOPED_TRACE(fill ? "with a fill layer" : "a small layer alone");
    LayeredPsd doc;
    doc.width = 20000;
    doc.height = 200;
    if (fill) {
      Layer solid;
      solid.name = "Fill";
      solid.channels.assign(4, {});
      solid.blocks.push_back({"SoCo", solidColorSettings(0, 0, 255)});
      doc.layers.push_back(solid);
    }
    doc.layers.push_back(doc.solid({150, 10, 152, 12}, {255, 0, 0}));
    const Pixels p = composite(doc);
    ASSERT_EQ(p.channels, 4u);
    EXPECT_EQ(pixel(p, 10, 150), (std::vector<int>{255, 0, 0, 255}));
    for (uint32_t y : {0u, 100u, 149u, 199u}) {
      SCOPED_TRACE("row " + std::to_string(y));
      EXPECT_EQ(pixel(p, 10, y), fill ? (std::vector<int>{0, 0, 255, 255}) : (std::vector<int>{255, 255, 255, 0}));
    }
  }
}

TEST(ResourceLimits, BandsOnSeveralThreadsComeOutAsOnOne) {
  // A tall document of many bands: nested groups with a feathered mask, a
  // layer with effects, a clipped layer, a layer that starts bands below
  // the top. Each thread's renderer sees only every third band.
  LayeredPsd doc = nestedGroups(30, 700, 3, 300);
  Mask feathered;
  feathered.rect = {100, 0, 600, 30};
  feathered.samples.assign(500 * 30, 200);
  feathered.feather = 4;
  doc.layers.back().masks.push_back(feathered);
  Layer shadowed = doc.solid({40, 5, 650, 20}, {0, 200, 0}, 180);
  shadowed.effects = true;
  doc.layers.push_back(shadowed);
  Layer clipped = doc.solid({0, 0, 700, 10}, {0, 0, 255});
  clipped.clipped = true;
  doc.layers.push_back(clipped);
  doc.layers.push_back(doc.solid({450, 2, 460, 28}, {250, 250, 0}, 90));
  const Pixels one = composite(doc, nullptr, 1);
  for (unsigned threads : {2u, 3u, 8u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const Pixels many = composite(doc, nullptr, threads);
    EXPECT_TRUE(many.samples == one.samples);
    EXPECT_EQ(many.warnings, one.warnings);
  }
}

TEST(ResourceLimits, DamageFoundOnAnotherThreadReachesTheReader) {
  // A tall ZIP layer whose data is spoilt: the band that meets the damage
  // is rendered on another thread, and its error comes out of the reader
  // at that band, as on one thread.
  LayeredPsd doc;
  doc.width = 40;
  doc.height = 600;
  Layer l = doc.solid({0, 0, 600, 40}, {0, 0, 0});
  for (auto& channel : l.channels)
    for (size_t i = 0; i < channel.size(); ++i) channel[i] = static_cast<uint16_t>((i % 40) * 3 + (i / 40) % 7);
  l.compression = 2;
  doc.layers.push_back(l);
  std::vector<uint8_t> bytes = doc.build();
  // The first channel's zlib stream follows its compression field (0, 2).
  size_t stream = 0;
  for (size_t i = 0; i + 2 < bytes.size() && !stream; ++i)
    if (bytes[i] == 0 && bytes[i + 1] == 2 && bytes[i + 2] == 0x78) stream = i + 2;
  ASSERT_NE(stream, 0u);
  for (size_t i = stream + 200; i < stream + 260; ++i) bytes[i] = 0xff;
  std::string messages[2];
  for (unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    try {
      compositeBytes(bytes, threads);
      ADD_FAILURE() << "the damage went unnoticed";
    } catch (const engine::Error& e) {
      messages[threads == 3] = e.what();
    }
  }
  EXPECT_NE(messages[0].find("damaged"), std::string::npos) << messages[0];
  EXPECT_EQ(messages[0], messages[1]);
}

}  // namespace

}  // namespace compositetest
