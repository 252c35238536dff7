// Gradient fill layers: their descriptor read, and where each pixel falls
// on the gradient.
#include <gtest/gtest.h>
#include "support/corpus.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/composite/paint/gradient_color.h"
#include "engine/composite/paint/gradient_geometry.h"
#include "engine/io/byte_cursor.h"
#include "engine/io/mapped_file.h"
#include "engine/psd/adjustment.h"
#include "engine/psd/channel_rows.h"
#include "engine/psd/layer_records.h"
#include "engine/psd/psd_sections.h"
#include "psd_writer/descriptor.h"

namespace {

using engine::Adjustment;

using psdwriter::enumeration;
using psdwriter::integer;
using psdwriter::object;
using psdwriter::objectValue;
using psdwriter::Value;

Adjustment read(const std::vector<uint8_t>& settings) {
  Adjustment a;
  engine::readAdjustment(reinterpret_cast<const uint8_t*>("GdFl"),
                         engine::ByteCursor(settings.data(), settings.size(), 0, "gradient", false), a);
  return a;
}

Value rgbStop(double r, double g, double b, int location) {
  return objectValue("Clrt", {psdwriter::rgb("Clr ", r, g, b), integer("Lctn", location), integer("Mdpn", 50)});
}

Adjustment gradient(const char* shape, double angle) {
  return read(psdwriter::versionedDescriptor(
      "null", {psdwriter::angle("Angl", angle), enumeration("Type", "GrdT", shape),
               object("Grad", "Grdn",
                      {enumeration("GrdF", "GrdF", "CstS"),
                       psdwriter::list("Clrs", {rgbStop(0, 0, 0, 0), rgbStop(255, 255, 255, 4096)})})}));
}

double at(const Adjustment& a, const engine::GradientBox& box, double x, double y) {
  return engine::GradientGeometry(a, box).position(x, y);
}

TEST(GradientFill, LinearGradientRunsBetweenWholePixelEndsOnItsBox) {
  const Adjustment a = gradient("Lnr ", 0);
  ASSERT_EQ(a.kind, Adjustment::Kind::GradientFill);
  ASSERT_EQ(a.colorStops.size(), 2u);
  // Pixels are sampled at their top-left corner: column 0 starts the run.
  const engine::GradientBox canvas{0, 0, 100, 10};
  EXPECT_NEAR(at(a, canvas, 0, 5), 0.0, 1e-9);
  EXPECT_NEAR(at(a, canvas, 50, 5), 0.5, 1e-9);
  EXPECT_NEAR(at(a, canvas, 75, 0), 0.75, 1e-9);
  // At 90 degrees it runs from the bottom up.
  const Adjustment up = gradient("Lnr ", 90);
  EXPECT_NEAR(at(up, canvas, 3, 10), 0.0, 1e-9);
  EXPECT_NEAR(at(up, canvas, 3, 0), 1.0, 1e-9);
  // At 10 degrees on a 64-pixel square the ends fall at (0, 37.6) and
  // (64, 26.4); the editor takes (0, 37) and (64, 26), so the isolines lean
  // by 11/64, not tan 10 (gradient-sizes.psd's stored pixels).
  const engine::GradientBox square{0, 0, 64, 64};
  const Adjustment tilted = gradient("Lnr ", 10);
  EXPECT_NEAR(at(tilted, square, 0, 37), 0.0, 1e-9);
  EXPECT_NEAR(at(tilted, square, 64, 26), 1.0, 1e-9);
  EXPECT_NEAR(at(tilted, square, 32 + 11, 31.5 + 64), 0.5, 1e-9);

  float color[8];
  float opacity = 0;
  engine::gradientColor(a, 0.25, engine::ColorMode::Rgb, 8, color, opacity);
  EXPECT_FLOAT_EQ(opacity, 1.0f);
  // Full smoothness bends the run halfway towards smoothstep (0.15625).
  EXPECT_NEAR(color[0], (0.25 + 0.15625) / 2, 1e-5);
  engine::gradientColor(a, 0.5, engine::ColorMode::Rgb, 8, color, opacity);
  EXPECT_NEAR(color[0], 0.5f, 1e-5);
}

struct ThreeStopCase {
  const char* what;
  float stops[3];  // gray values at 0, 0.5 and 1
  double smoothness;
  float firstHalfway, secondHalfway;  // at t = 0.25 and 0.75
};

TEST(GradientFill, ChannelsFollowACurveThroughAllStops) {
  // Each channel's slope at a stop is the mean of the straight runs' slopes
  // on either side (none beyond the ends), smoothness mixing it with the
  // run's own; halfway along a run of length h the value is the straight
  // mean plus h (m0 - m1) / 8. colormodes/4x4_16bit_{grayscale,cmyk,lab}
  // and the stored fills of gray- and cmyk-blend-modes.psd follow this.
  const ThreeStopCase cases[] = {
      // Rising through the middle stop: slopes 0.6 and 1.0 give 0.3, 0.8
      // and 0.5 at the stops; the first run sags, the second bulges.
      {"rising", {0.1f, 0.4f, 0.9f}, 1.0, 0.25f - 0.03125f, 0.65f + 0.01875f},
      // No smoothness: straight runs.
      {"straight", {0.1f, 0.4f, 0.9f}, 0.0, 0.25f, 0.65f},
      // The second run would overshoot its end (0.975): it stops at 0.95.
      {"no overshoot", {0.1f, 0.9f, 0.95f}, 1.0, 0.5f - 0.003125f, 0.95f},
      // Flat on one side of the middle stop, as in two-stop and rainbow
      // gradients: each run is bent halfway to smoothstep, symmetric.
      {"turning", {0.1f, 0.9f, 0.9f}, 1.0, 0.5f, 0.9f},
  };
  for (const auto& c : cases) {
    Adjustment a;
    a.kind = Adjustment::Kind::GradientFill;
    a.smoothness = c.smoothness;
    for (int i = 0; i < 3; ++i) {
      Adjustment::ColorStop stop;
      stop.location = i / 2.0;
      stop.model = Adjustment::Model::Gray;
      stop.color = {100.0 * (1 - c.stops[i]), 0, 0, 0};  // gray stops are ink percent
      a.colorStops.push_back(stop);
    }
    float color[8];
    float opacity = 0;
    engine::gradientColor(a, 0.25, engine::ColorMode::Grayscale, 16, color, opacity);
    EXPECT_NEAR(color[0], c.firstHalfway, 1e-5) << c.what;
    engine::gradientColor(a, 0.75, engine::ColorMode::Grayscale, 16, color, opacity);
    EXPECT_NEAR(color[0], c.secondHalfway, 1e-5) << c.what;
    engine::gradientColor(a, 0.5, engine::ColorMode::Grayscale, 16, color, opacity);
    EXPECT_NEAR(color[0], c.stops[1], 1e-5) << c.what;
  }
}

TEST(GradientFill, EachStopsMidpointBendsTheRunThatEndsAtIt) {
  // A stop's midpoint sits between it and the stop before (the first
  // stop's is unused): layer_comps' tongue, stops light, dark, light with
  // midpoints 50, 80, 20, stays light until late in the first run and turns
  // light early in the second.
  Adjustment a;
  a.kind = Adjustment::Kind::GradientFill;
  a.smoothness = 0;
  const double midpoints[] = {0.5, 0.8, 0.2};
  const double grays[] = {0.0, 1.0, 0.0};
  for (int i = 0; i < 3; ++i) {
    Adjustment::ColorStop stop;
    stop.location = i / 2.0;
    stop.midpoint = midpoints[i];
    stop.model = Adjustment::Model::Gray;
    stop.color = {100.0 * (1 - grays[i]), 0, 0, 0};
    a.colorStops.push_back(stop);
    a.opacityStops.push_back({i / 2.0, midpoints[i], 1 - grays[i]});
  }
  float color[8];
  float opacity = 0;
  for (const double t : {0.4, 0.6}) {  // each run's midpoint: halfway in colour and opacity
    engine::gradientColor(a, t, engine::ColorMode::Grayscale, 16, color, opacity);
    EXPECT_NEAR(color[0], 0.5, 1e-5) << t;
    EXPECT_NEAR(opacity, 0.5, 1e-5) << t;
  }
  engine::gradientColor(a, 0.2, engine::ColorMode::Grayscale, 16, color, opacity);
  EXPECT_NEAR(color[0], 0.25, 1e-5);  // a quarter of the way to dark, bent by 0.8
}

TEST(GradientFill, OtherShapesMeasureFromTheCentreToAWholePixelEnd) {
  const engine::GradientBox box{0, 0, 100, 10};
  EXPECT_NEAR(at(gradient("Rflc", 0), box, 25, 5), 0.5, 1e-9);
  EXPECT_NEAR(at(gradient("Rflc", 0), box, 75, 5), 0.5, 1e-9);
  EXPECT_NEAR(at(gradient("Rdl ", 0), box, 50, 5), 0.0, 1e-9);
  EXPECT_NEAR(at(gradient("Rdl ", 0), box, 50, 35), 0.6, 1e-9);
  // A reflected gradient at 30 degrees on a 4 x 4 canvas ends at
  // floor((2, 2) + (2, -1.15)) = (4, 0): it runs along the diagonal, as
  // the colormodes/4x4_* documents show.
  const engine::GradientBox tiny{0, 0, 4, 4};
  const Adjustment reflected = gradient("Rflc", 30);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_NEAR(at(reflected, tiny, x, y), std::abs(x - y) / 4.0, 1e-9) << x << "," << y;
  }
  // The angle gradient turns clockwise from its end direction.
  const Adjustment angle = gradient("Angl", 0);
  EXPECT_NEAR(at(angle, box, 60, 5), 0.0, 1e-9);
  EXPECT_NEAR(at(angle, box, 50, 15), 0.25, 1e-9);
  EXPECT_NEAR(at(angle, box, 40, 5), 0.5, 1e-9);
  EXPECT_NEAR(at(angle, box, 50, -5), 0.75, 1e-9);
}

// The editor stores the pixels of the gradient-filled shapes of these
// documents (8-bit, one shape each, stops red to white or violet to
// orange): drawing each gradient from its settings must reproduce them up
// to the editor's dithering. Left out: gradient-styles.psd's scaled linear
// and angle gradients and its reversed diamond at 60 degrees, whose ends
// the editor rounds one pixel differently.
TEST(GradientFill, DrawnGradientsMatchTheEditorsStoredFills) {
  TESSAVANE_NEEDS_CORPUS();
  const struct {
    const char* file;
    std::vector<size_t> layers;
  } kCases[] = {
      {"gradient-sizes.psd", {1, 4, 7}},
      {"gradient-styles.psd", {1, 2, 3, 4, 5, 8, 9, 10, 11, 16, 18, 19}},
  };
  for (const auto& c : kCases) {
    engine::MappedFile file(testsupport::corpusFile(c.file));
    const engine::PsdSections s = engine::readPsdSections(file);
    const engine::LayerInfo info = engine::readLayerInfo(file, s);
    for (size_t index : c.layers) {
      SCOPED_TRACE(std::string(c.file) + " layer " + std::to_string(index));
      ASSERT_LT(index, info.layers.size());
      const engine::LayerRecord& l = info.layers[index];
      ASSERT_EQ(l.adjustment.kind, Adjustment::Kind::GradientFill);
      ASSERT_FALSE(l.rect.empty());
      const auto w = static_cast<uint32_t>(l.rect.width()), h = static_cast<uint32_t>(l.rect.height());
      std::vector<std::unique_ptr<engine::ChannelRows>> rows;
      for (int16_t id : {int16_t{0}, int16_t{1}, int16_t{2}, engine::kTransparencyChannel})
        rows.push_back(std::make_unique<engine::ChannelRows>(file, *l.channel(id), w, h, 8, false));
      const engine::GradientGeometry geometry(l.adjustment, engine::gradientBox(l, s.info.width, s.info.height));
      std::vector<std::vector<uint8_t>> row(4, std::vector<uint8_t>(w));
      double squared = 0;
      size_t samples = 0;
      for (uint32_t y = 0; y < h; ++y) {
        for (size_t k = 0; k < 4; ++k) rows[k]->read(y, row[k].data());
        for (uint32_t x = 0; x < w; ++x) {
          if (row[3][x] != 255) continue;  // the outline's edge
          float color[8];
          float opacity = 0;
          const double t = geometry.position(l.rect.left + double(x), l.rect.top + double(y));
          engine::gradientColor(l.adjustment, t, engine::ColorMode::Rgb, 8, color, opacity);
          for (size_t k = 0; k < 3; ++k) {
            const double d = row[k][x] - 255.0 * color[k];
            squared += d * d;
            ++samples;
          }
        }
      }
      ASSERT_GT(samples, 0u);
      EXPECT_GE(10 * std::log10(255.0 * 255.0 * samples / std::max(squared, 1e-9)), 42.0);
    }
  }
}

TEST(GradientFill, DamagedDescriptorsRenderNothing) {
  // The gradient object claims five items and holds none.
  Value grad = objectValue("Grdn", {});
  grad.bytes.back() = 5;
  EXPECT_EQ(read(psdwriter::versionedDescriptor("null", {psdwriter::item("Grad", grad)})).kind, Adjustment::Kind::None);
}

}  // namespace
