// The blend modes' four-character keys in the layer records.
#include <gtest/gtest.h>

#include "engine/psd/blend_mode.h"

namespace {

using engine::BlendMode;

TEST(BlendModeKeys, EveryKeyOfTheEditorIsKnown) {
  const char* keys[] = {"pass", "norm", "diss", "dark", "mul ", "idiv", "lbrn", "dkCl", "lite", "scrn",
                        "div ", "lddg", "lgCl", "over", "sLit", "hLit", "vLit", "lLit", "pLit", "hMix",
                        "diff", "smud", "fsub", "fdiv", "hue ", "sat ", "colr", "lum "};
  for (const char* k : keys) EXPECT_TRUE(engine::blendModeFromKey(reinterpret_cast<const uint8_t*>(k))) << k;
  EXPECT_FALSE(engine::blendModeFromKey(reinterpret_cast<const uint8_t*>("xxxx")));
  EXPECT_EQ(engine::blendModeFromKey(reinterpret_cast<const uint8_t*>("idiv")), BlendMode::ColorBurn);
  EXPECT_EQ(engine::blendModeFromKey(reinterpret_cast<const uint8_t*>("div ")), BlendMode::ColorDodge);
}

}  // namespace
