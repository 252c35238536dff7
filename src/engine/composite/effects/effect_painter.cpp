#include "engine/composite/effects/effect_painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

#include "engine/color/fill_color.h"
#include "engine/base/memory_budget.h"
#include "engine/composite/effects/effect_coverage.h"
#include "engine/composite/effects/effect_gradient.h"
#include "engine/composite/layer_rows.h"
#include "engine/composite/paint/gradient_color.h"
#include "engine/composite/paint/pattern_sampler.h"

namespace engine {

// A layer's shape window and how far its effects reach.
struct EffectWindow {
  ShapeWindow shape;
  int64_t margin = 0;   // pixels the effects reach beyond the shape
  int64_t lastRow = 0;  // canvas row after which the window is not needed
  // The layer's transparency before its masks, over the same rows and
  // columns, for a stroke that follows it (ringFromTransparency).
  std::optional<ShapeWindow> transparency;
  BudgetShare share;  // the windows' rows and the blurs that read them
};

namespace {

constexpr double kPi = 3.14159265358979323846;

// The pattern a pattern effect tiles, or null when the canvas holds none.
const Pattern* patternFor(const CanvasSpec& canvas, const LayerEffect& e) {
  if (e.paintType != LayerEffect::Paint::Pattern || !canvas.patterns || e.patternIndex < 0 ||
      static_cast<size_t>(e.patternIndex) >= canvas.patterns->size())
    return nullptr;
  return &(*canvas.patterns)[static_cast<size_t>(e.patternIndex)];
}

bool isKind(const LayerEffect& e, std::initializer_list<LayerEffect::Kind> kinds) {
  return std::find(kinds.begin(), kinds.end(), e.kind) != kinds.end();
}

// An effect's soft edge (0..1) through its contour. Where the effect does
// not reach it stays clear, whatever the contour makes of 0, so that an
// inverted contour does not fill the effect's whole window.
float contoured(const LayerEffect& e, float v) {
  const std::vector<float>& table = e.contour.table;
  if (table.empty() || v <= 0) return v;
  const float x = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(table.size() - 1);
  const auto i = static_cast<size_t>(x);
  if (i + 1 >= table.size()) return table.back();
  return table[i] + (table[i + 1] - table[i]) * (x - static_cast<float>(i));
}

// The shadow's offset from the layer: away from the light.
void shadowOffset(const LayerEffect& e, double globalAngle, double& dx, double& dy) {
  const double radians = (e.useGlobalLight ? globalAngle : e.angle) * kPi / 180.0;
  dx = -e.distance * std::cos(radians);
  dy = e.distance * std::sin(radians);
}

// Satin compares two copies of the shape, moved by the distance either way
// along the angle.
void satinOffset(const LayerEffect& e, double& dx, double& dy) {
  const double radians = e.angle * kPi / 180.0;
  dx = e.distance * std::cos(radians);
  dy = -e.distance * std::sin(radians);
}

// The height field's size: embosses straddle the edge, half of the size
// (rounded up, as the corpus's 41 and 5 pixel embosses show) on either side.
double bevelSize(const LayerEffect& e) {
  const bool straddles =
      e.bevelStyle == LayerEffect::BevelStyle::Emboss || e.bevelStyle == LayerEffect::BevelStyle::Pillow;
  return straddles ? std::ceil(e.size / 2) : e.size;
}

int64_t effectMargin(const LayerEffect& e, double globalAngle) {
  double dx = 0, dy = 0;
  switch (e.kind) {
    case LayerEffect::Kind::Stroke: return static_cast<int64_t>(std::ceil(e.size)) + 2;
    case LayerEffect::Kind::DropShadow:
    case LayerEffect::Kind::InnerShadow: shadowOffset(e, globalAngle, dx, dy); return softShadowMargin(e.size, dx, dy);
    case LayerEffect::Kind::OuterGlow:
    case LayerEffect::Kind::InnerGlow: return softShadowMargin(e.size, 0, 0);
    case LayerEffect::Kind::Satin: satinOffset(e, dx, dy); return softShadowMargin(e.size, dx, dy);
    case LayerEffect::Kind::Bevel: return softShadowMargin(e.size, 0, 0) + 2;
    default: return 0;
  }
}

struct Box {
  double x = 0, y = 0, w = 1, h = 1;
};

// The box a gradient of an effect spans: the layer's bounds (its outline's
// for a shape, else its pixels'), or the canvas.
Box gradientBox(const LayerRecord& r, bool aligned, double width, double height) {
  Box b{0, 0, width, height};
  if (!aligned) return b;
  if (r.hasVectorMask && !r.vectorMaskDisabled && !r.vectorPath.empty() && !r.vectorPath.invert) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const auto& polygon : r.vectorPath.polygons) {
      for (const auto& p : polygon) {
        x0 = std::min(x0, p.x * width), x1 = std::max(x1, p.x * width);
        y0 = std::min(y0, p.y * height), y1 = std::max(y1, p.y * height);
      }
    }
    if (x1 > x0 && y1 > y0) return {x0, y0, x1 - x0, y1 - y0};
  }
  if (!r.rect.empty()) b = {double(r.rect.left), double(r.rect.top), double(r.rect.width()), double(r.rect.height())};
  return b;
}

// The colour of a pattern effect at canvas pixel (x, y): the pattern tiled
// from its phase, at its scale, between texels linearly (pixel x samples
// texel (x - origin) / scale). A pattern linked with the layer starts from
// the effects' reference point the layer records (which moved with the
// layer since the pattern was placed), or from the layer's corner when it
// records none.
void patternColor(const Pattern& p, const LayerEffect& e, const LayerRecord& r, const CanvasSpec& canvas, int64_t x,
                  int64_t y, float* out) {
  double ox = e.phaseX, oy = e.phaseY;
  if (e.alignWithLayer && r.hasEffectsOrigin) {
    ox += r.effectsOriginX, oy += r.effectsOriginY;
  } else if (e.alignWithLayer) {
    const Box box = gradientBox(r, true, canvas.width, canvas.height);
    ox += std::floor(box.x), oy += std::floor(box.y);
  }
  samplePattern(p, (double(x) - ox) / e.patternScale, (double(y) - oy) / e.patternScale, out);
}

// What a stroke paints with at a canvas pixel: its gradient (whose opacity
// stops give an opacity of their own), its pattern or its colour.
class StrokePaint {
 public:
  StrokePaint(const LayerEffect& e, const LayerRecord& r, const CanvasSpec& canvas)
      : e_(e),
        r_(r),
        canvas_(canvas),
        box_(gradientBox(r, e.alignWithLayer, canvas.width, canvas.height)),
        solid_(fillColor(e.paint, canvas.mode, canvas.depth)),
        pattern_(patternFor(canvas, e)) {}

  // Sets the colour channels of `color`; returns the paint's opacity there.
  float at(int64_t x, int64_t y, float* color) const {
    if (e_.paintType == LayerEffect::Paint::Gradient) {
      float opacity = 1;
      const double t =
          effectGradientPosition(e_.paint, double(x) + 0.5 - box_.x, double(y) + 0.5 - box_.y, box_.w, box_.h);
      gradientColor(e_.paint, t, canvas_.mode, canvas_.depth, color, opacity);
      return opacity;
    }
    if (pattern_) {
      patternColor(*pattern_, e_, r_, canvas_, x, y, color);
      return 1;
    }
    for (unsigned c = 0; c < canvas_.target.colors; ++c) color[c] = solid_[c];
    return 1;
  }

 private:
  const LayerEffect& e_;
  const LayerRecord& r_;
  const CanvasSpec& canvas_;
  Box box_;
  std::array<float, 8> solid_;
  const Pattern* pattern_;
};

// Blends a bevel's highlight or shadow colour onto one pixel by `amount`
// (its shading times its opacity). In linear dodge and linear burn the
// editor fades the colour towards the mode's neutral (black, white) by the
// amount and applies it fully, as a fill opacity does, rather than mixing
// the blended result with the pixel: a 70 % linear burn of a dark colour
// takes a channel to 0 where mixing would keep 30 % of it (layer_comps).
void blendBevelLight(BlendMode mode, const float* color, float amount, float* dst, const BlendTarget& target, int64_t x,
                     int64_t y) {
  float src[9];
  const unsigned colors = target.colors;
  if (mode == BlendMode::LinearDodge || mode == BlendMode::LinearBurn) {
    const float neutral = mode == BlendMode::LinearDodge ? 0.0f : 1.0f;
    for (unsigned c = 0; c < colors; ++c) src[c] = neutral + (color[c] - neutral) * std::min(1.0f, amount);
    src[colors] = 1;
    const float alpha = dst[colors];
    if (alpha <= 0) return;
    dst[colors] = 1;
    blendPixels(mode, dst, src, 1, target, x, y);
    dst[colors] = alpha;
    return;
  }
  for (unsigned c = 0; c < colors; ++c) src[c] = color[c];
  src[colors] = amount;
  blendPixels(mode, dst, src, 1, target, x, y);
}

}  // namespace

bool EffectPainter::draws(const LayerEffect& e) {
  if (!e.modeKnown) return false;
  const bool color = e.paint.kind == Adjustment::Kind::SolidColor;
  const bool gradient = e.paint.kind == Adjustment::Kind::GradientFill;
  const bool pattern = e.paintType == LayerEffect::Paint::Pattern && e.patternIndex >= 0;
  switch (e.kind) {
    case LayerEffect::Kind::ColorOverlay:
    case LayerEffect::Kind::DropShadow:
    case LayerEffect::Kind::InnerShadow:
    case LayerEffect::Kind::OuterGlow: return color || gradient;
    case LayerEffect::Kind::InnerGlow:
    case LayerEffect::Kind::Satin: return color;
    case LayerEffect::Kind::GradientOverlay: return gradient;
    case LayerEffect::Kind::PatternOverlay: return pattern;
    case LayerEffect::Kind::Bevel: return e.bevelStyle != LayerEffect::BevelStyle::StrokeEmboss && !e.chisel;
    case LayerEffect::Kind::Stroke:
      return (e.paintType == LayerEffect::Paint::Color && color) ||
             (e.paintType == LayerEffect::Paint::Gradient && gradient) || pattern;
    default: return false;
  }
}

int64_t EffectPainter::margin(const LayerEffect& effect, double globalAngle) { return effectMargin(effect, globalAngle); }

EffectPainter::EffectPainter(const LayerInfo& info, const RenderPlan& plan, const CanvasSpec& canvas,
                             ShapeSource& shapes, MemoryBudget* budget)
    : info_(info), plan_(plan), canvas_(canvas), shapes_(shapes), stride_(canvas.target.colors + 1), budget_(budget) {}

EffectPainter::~EffectPainter() = default;

void EffectPainter::startBand(uint32_t y0, uint32_t y1) {
  y0_ = y0;
  y1_ = y1;
}

EffectWindow& EffectPainter::effectWindow(const LayerRecord& r) {
  const size_t index = static_cast<size_t>(&r - info_.layers.data());
  if (effectWindows_.size() < info_.layers.size()) effectWindows_.resize(info_.layers.size());
  auto& slot = effectWindows_[index];
  if (!slot) {
    int64_t margin = 0;
    for (const LayerEffect* e : drawnEffects(r)) margin = std::max(margin, effectMargin(*e, canvas_.globalAngle));
    const int64_t width = canvas_.width;
    int64_t left = -margin, right = width + margin, bottom = canvas_.height;
    if (!r.rect.empty()) {
      left = std::max<int64_t>(r.rect.left, -margin) - margin;
      right = std::min<int64_t>(r.rect.right, width + margin) + margin;
      bottom = r.rect.bottom;
    }
    const bool transparency = std::any_of(drawnEffects(r).begin(), drawnEffects(r).end(),
                                          [](const LayerEffect* e) { return e->ringFromTransparency; });
    // The window's rows (band and margins), the blurs as much again, and
    // the transparency's window beside them.
    const uint64_t rows = uint64_t{y1_ - y0_} + 2 * static_cast<uint64_t>(margin);
    const uint64_t bytes = (transparency ? 3 : 2) * static_cast<uint64_t>(right - left) * rows * sizeof(float);
    slot = std::make_unique<EffectWindow>(EffectWindow{ShapeWindow(left, right), margin, bottom + margin, {},
                                                       BudgetShare(budget_, bytes, "the windows of layer effects")});
    if (transparency) slot->transparency.emplace(left, right);
  }
  EffectWindow& w = *slot;
  const int64_t left = w.shape.left(), right = w.shape.right();
  const int64_t top = int64_t{y0_} - w.margin, bottom = int64_t{y1_} + w.margin;
  if (!w.transparency) {
    w.shape.cover(top, bottom, [&](int64_t y, float* out) { shapes_.shapeRow(r, y, left, right, out, nullptr); });
    return w;
  }
  // Both windows hold the same rows, so the one the shape window asks for
  // are those the transparency window will: one read gives both.
  const auto width = static_cast<size_t>(right - left);
  std::vector<float> rows;
  int64_t first = 0;
  w.shape.cover(top, bottom, [&](int64_t y, float* out) {
    if (rows.empty()) first = y;
    rows.resize(rows.size() + width);
    shapes_.shapeRow(r, y, left, right, out, rows.data() + rows.size() - width);
  });
  w.transparency->cover(top, bottom, [&](int64_t y, float* out) {
    const auto at = static_cast<size_t>(y - first) * width;
    if (y >= first && at + width <= rows.size())
      std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(at), width, out);
  });
  return w;
}

void EffectPainter::finishAbove(uint32_t y) {
  for (auto& w : effectWindows_)
    if (w && w->lastRow <= y) w.reset();
}

namespace {

// The part of the band an effect of `w` can reach: canvas columns and band
// rows.
CoverageRect reach(const EffectWindow& w, const LayerRecord& r, uint32_t y0, uint32_t y1, uint32_t width,
                   uint32_t height) {
  CoverageRect c;
  c.left = std::max<int64_t>(0, w.shape.left());
  const int64_t right = std::min<int64_t>(width, w.shape.right());
  const int64_t top = r.rect.empty() ? 0 : int64_t{r.rect.top} - w.margin;
  const int64_t bottom = r.rect.empty() ? int64_t{height} : int64_t{r.rect.bottom} + w.margin;
  c.top = std::max<int64_t>(y0, top);
  c.width = std::max<int64_t>(0, right - c.left);
  c.height = std::max<int64_t>(0, std::min<int64_t>(y1, bottom) - c.top);
  return c;
}

}  // namespace

namespace {

struct StrokeRing {
  CoverageRect outside, inside;  // empty when the position has no such part
};

}  // namespace

// Stroke coverage: the ring outside the shape, inside it, or both halves.
static void strokeRings(const EffectWindow& w, const LayerEffect& e, const CoverageRect& area, StrokeRing& ring) {
  const bool center = e.position == LayerEffect::Position::Center;
  const double size = center ? e.size / 2 : e.size;
  const ShapeWindow& edge = e.ringFromTransparency && w.transparency ? *w.transparency : w.shape;
  if (e.position != LayerEffect::Position::Inside) {
    ring.outside = area;
    distanceCoverage(edge, size, true, ring.outside);
  }
  if (e.position != LayerEffect::Position::Outside) {
    ring.inside = area;
    distanceCoverage(edge, size, false, ring.inside);
  }
}

void EffectPainter::drawBevelOutside(const LayerRecord& r, const LayerEffect& e, float* dst, float opacity) {
  // Outer bevels, embosses and pillow embosses shade the ground around the
  // shape too, drawn over the layer and what lies below it. Embosses shade
  // the layer's own pixels here as well: one height field straddles the
  // edge, and an edge pixel takes its light as the composite it is, not
  // as the layer's colour faded afterwards (layer_effects' emboss). A
  // pillow emboss sinks the ground outside: its slope there is reversed.
  const EffectWindow& w = effectWindow(r);
  CoverageRect light = reach(w, r, y0_, y1_, canvas_.width, canvas_.height), shade;
  if (light.width == 0 || light.height == 0) return;
  const double angle = e.useGlobalLight ? canvas_.globalAngle : e.angle;
  const double altitude = e.useGlobalLight ? canvas_.globalAltitude : e.altitude;
  bevelShading(w.shape, bevelSize(e), e.depth, e.up, angle, altitude, light, shade);
  CoverageRect sunkLight = light, sunkShade;
  const bool pillow = e.bevelStyle == LayerEffect::BevelStyle::Pillow;
  if (pillow) bevelShading(w.shape, bevelSize(e), e.depth, !e.up, angle, altitude, sunkLight, sunkShade);
  const CoverageRect& outLight = pillow ? sunkLight : light;
  const CoverageRect& outShade = pillow ? sunkShade : shade;
  const bool inside = e.bevelStyle != LayerEffect::BevelStyle::Outer;
  const auto highlight = fillColor(e.highlight, canvas_.mode, canvas_.depth);
  const auto shadow = fillColor(e.shadow, canvas_.mode, canvas_.depth);
  for (int64_t y = light.top; y < light.top + light.height; ++y) {
    for (int64_t x = light.left; x < light.left + light.width; ++x) {
      const float a = w.shape.at(x, y);
      float* d = dst + (static_cast<size_t>(y - y0_) * canvas_.width + static_cast<size_t>(x)) * stride_;
      for (int pass = 0; pass < 2; ++pass) {
        const float in = inside ? (pass == 0 ? light.at(x, y) : shade.at(x, y)) : 0.0f;
        const float out = pass == 0 ? outLight.at(x, y) : outShade.at(x, y);
        const float amount = a * in + (1 - a) * out;
        const float k = amount * (pass == 0 ? e.highlightOpacity : e.shadowOpacity) * opacity;
        if (k <= 0) continue;
        blendBevelLight(pass == 0 ? e.highlightMode : e.shadowMode, pass == 0 ? highlight.data() : shadow.data(), k, d,
                        canvas_.target, x, y);
      }
    }
  }
}

void EffectPainter::drawEffectsBelow(const LayerRecord& r, float* dst, float opacity) {
  const unsigned colors = canvas_.target.colors;
  for (const LayerEffect* effect : drawnEffects(r)) {
    const LayerEffect& e = *effect;
    if (!isKind(e, {LayerEffect::Kind::DropShadow, LayerEffect::Kind::OuterGlow})) continue;
    const EffectWindow& w = effectWindow(r);
    CoverageRect cov = reach(w, r, y0_, y1_, canvas_.width, canvas_.height);
    if (cov.width == 0 || cov.height == 0) continue;
    double dx = 0, dy = 0;
    if (e.kind == LayerEffect::Kind::DropShadow) shadowOffset(e, canvas_.globalAngle, dx, dy);
    if (e.kind == LayerEffect::Kind::OuterGlow && e.preciseGlow) {
      distanceCoverage(w.shape, e.size, true, cov);
    } else {
      softShadow(w.shape, e.size, e.spread, dx, dy, false, cov);
    }
    // A glow's contour spans the part of its fade its range gives.
    const float range = e.kind == LayerEffect::Kind::OuterGlow ? static_cast<float>(e.range) : 1.0f;
    for (float& v : cov.values) v = contoured(e, std::min(1.0f, v / range));
    const auto color = fillColor(e.paint, canvas_.mode, canvas_.depth);
    const bool knockout = e.kind == LayerEffect::Kind::DropShadow && e.knocksOut;
    // A shadow that knocks out is hidden under the layer as drawn: its
    // shape and the strokes in normal mode that join it (at their paint's
    // opacity, which a gradient's opacity stops lower). A pixel of the
    // shape's edge shows the shadow on the part of it the shape leaves,
    // once: the layer drawn over the shadow already covers its own part at
    // its fill, so the shadow is hidden only by what that leaves of the
    // shape's part (nothing at full fill; layer_comps' face, whose edge
    // would otherwise lose its shadow twice).
    CoverageRect conceal = cov;
    if (knockout) {
      const float fill = r.fillOpacity / 255.0f;
      for (int64_t y = cov.top; y < cov.top + cov.height; ++y) {
        for (int64_t x = cov.left; x < cov.left + cov.width; ++x) {
          const float a = w.shape.at(x, y), drawnOver = a * fill;
          conceal.at(x, y) = drawnOver >= 1 ? 1.0f : 1 - (1 - a) / (1 - drawnOver);
        }
      }
      for (const LayerEffect* stroke : drawnEffects(r)) {
        const LayerEffect& s = *stroke;
        if (s.kind != LayerEffect::Kind::Stroke || s.mode != BlendMode::Normal ||
            s.position == LayerEffect::Position::Inside)
          continue;
        if (s.paintType == LayerEffect::Paint::Pattern && !patternFor(canvas_, s)) continue;
        StrokeRing ring;
        strokeRings(w, s, cov, ring);
        const StrokePaint paint(s, r, canvas_);
        float paintColor[9];
        for (int64_t y = cov.top; y < cov.top + cov.height; ++y) {
          for (int64_t x = cov.left; x < cov.left + cov.width; ++x) {
            const float out = std::max(0.0f, ring.outside.at(x, y) - w.shape.at(x, y)) * s.opacity;
            if (out <= 0) continue;
            conceal.at(x, y) = std::min(1.0f, conceal.at(x, y) + out * paint.at(x, y, paintColor));
          }
        }
      }
    }
    std::vector<float> row(static_cast<size_t>(cov.width) * stride_);
    for (int64_t y = cov.top; y < cov.top + cov.height; ++y) {
      for (int64_t x = cov.left; x < cov.left + cov.width; ++x) {
        float* p = row.data() + static_cast<size_t>(x - cov.left) * stride_;
        float m = cov.at(x, y);
        if (e.paint.kind == Adjustment::Kind::GradientFill) {
          // A glow of a gradient maps its fade through the gradient: the
          // start at the shape, the end where the glow fades out. The
          // gradient's opacity is the glow's wherever the glow shows at all
          // (a level of 255), so an opaque end stop draws a hard ring at
          // the glow's reach (layer_params' circle: its faint tail keeps the
          // 10 % of its end stop out to the glow's size).
          float k = 1, stop[9];
          gradientColor(e.paint, 1.0 - m, canvas_.mode, canvas_.depth, stop, k);
          for (unsigned c = 0; c < colors; ++c) p[c] = stop[c];
          m = k * std::min(1.0f, m * 255);
        } else {
          for (unsigned c = 0; c < colors; ++c) p[c] = color[c];
        }
        p[colors] = m * e.opacity * opacity * (knockout ? 1.0f - conceal.at(x, y) : 1.0f);
      }
      float* target = dst + (static_cast<size_t>(y - y0_) * canvas_.width + static_cast<size_t>(cov.left)) * stride_;
      blendPixels(e.mode, target, row.data(), static_cast<size_t>(cov.width), canvas_.target, cov.left, y);
    }
  }
}

void EffectPainter::applyInteriorEffects(const LayerRecord& r, float* inner, const float* shape) {
  const unsigned colors = canvas_.target.colors;
  const size_t width = canvas_.width;
  // Blending interior effects as a group, the fill opacity fades the
  // layer's pixels and its overlays together, afterwards.
  const float fillOpacity = r.fillOpacity / 255.0f;
  const bool fadeAfter = r.interiorAsGroup && r.fillOpacity < 255;
  const size_t pixels = width * (y1_ - y0_);
  if (fadeAfter)
    for (size_t p = 0; p < pixels; ++p)
      if (shape[p] > 0) inner[p * stride_ + colors] = 1;
  for (const LayerEffect* effect : drawnEffects(r)) {
    const LayerEffect& e = *effect;
    if (!isKind(e, {LayerEffect::Kind::ColorOverlay, LayerEffect::Kind::GradientOverlay, LayerEffect::Kind::InnerShadow,
                    LayerEffect::Kind::InnerGlow, LayerEffect::Kind::PatternOverlay, LayerEffect::Kind::Satin}))
      continue;
    if (e.paintType == LayerEffect::Paint::Pattern && !patternFor(canvas_, e)) continue;
    CoverageRect cov;
    const bool soft = e.kind == LayerEffect::Kind::InnerShadow || e.kind == LayerEffect::Kind::InnerGlow ||
                      e.kind == LayerEffect::Kind::Satin;
    if (soft) {
      const EffectWindow& w = effectWindow(r);
      cov = reach(w, r, y0_, y1_, canvas_.width, canvas_.height);
      if (cov.width == 0 || cov.height == 0) continue;
      double dx = 0, dy = 0;
      if (e.kind == LayerEffect::Kind::Satin) {
        // The difference of two blurred copies moved apart; inverted, it is
        // light where they agree.
        satinOffset(e, dx, dy);
        CoverageRect other = cov;
        softShadow(w.shape, e.size, 0, dx, dy, false, cov);
        softShadow(w.shape, e.size, 0, -dx, -dy, false, other);
        for (size_t i = 0; i < cov.values.size(); ++i) {
          const float m = std::fabs(cov.values[i] - other.values[i]);
          cov.values[i] = e.invert ? 1 - m : m;
        }
      } else {
        if (e.kind == LayerEffect::Kind::InnerShadow) shadowOffset(e, canvas_.globalAngle, dx, dy);
        softShadow(w.shape, e.size, e.spread, dx, dy, true, cov);
      }
    }
    const Box box = gradientBox(r, e.alignWithLayer, canvas_.width, canvas_.height);
    const double bx = box.x, by = box.y, bw = box.w, bh = box.h;
    const auto color = fillColor(e.paint, canvas_.mode, canvas_.depth);
    float src[9];
    for (uint32_t y = y0_; y < y1_; ++y) {
      for (size_t x = 0; x < width; ++x) {
        const size_t p = size_t{y - y0_} * width + x;
        if (shape[p] <= 0) continue;
        float k = e.opacity;
        if (e.kind == LayerEffect::Kind::GradientOverlay) {
          float opacity = 1;
          const double t = effectGradientPosition(e.paint, double(x) + 0.5 - bx, double(y) + 0.5 - by, bw, bh);
          gradientColor(e.paint, t, canvas_.mode, canvas_.depth, src, opacity);
          k *= opacity;
        } else if (e.kind == LayerEffect::Kind::PatternOverlay) {
          patternColor(*patternFor(canvas_, e), e, r, canvas_, static_cast<int64_t>(x), y, src);
        } else {
          for (unsigned c = 0; c < colors; ++c) src[c] = color[c];
        }
        if (soft) {
          const auto cx = static_cast<int64_t>(x), cy = static_cast<int64_t>(y);
          const bool inside = cx >= cov.left && cx < cov.left + cov.width && cy >= cov.top && cy < cov.top + cov.height;
          float m = inside ? cov.at(cx, cy) : 0.0f;
          if (e.kind == LayerEffect::Kind::InnerGlow) {
            m = contoured(e, std::min(1.0f, m / static_cast<float>(e.range)));
            if (!e.fromEdge) m = 1 - m;
          } else if (e.kind == LayerEffect::Kind::InnerShadow) {
            m = contoured(e, m);
          }
          k *= m;
        }
        if (k <= 0) continue;
        src[colors] = k;
        blendPixels(e.mode, inner + p * stride_, src, 1, canvas_.target, static_cast<int64_t>(x), y);
      }
    }
  }
  if (fadeAfter)
    for (size_t p = 0; p < pixels; ++p) inner[p * stride_ + colors] *= fillOpacity;
}

template <typename Wanted, typename Draw>
void EffectPainter::forEachStroke(const LayerRecord& r, Wanted wanted, Draw draw) {
  for (const LayerEffect* effect : drawnEffects(r)) {
    const LayerEffect& e = *effect;
    if (e.kind != LayerEffect::Kind::Stroke || !wanted(e)) continue;
    if (e.paintType == LayerEffect::Paint::Pattern && !patternFor(canvas_, e)) continue;
    const EffectWindow& w = effectWindow(r);
    const CoverageRect area = reach(w, r, y0_, y1_, canvas_.width, canvas_.height);
    if (area.width == 0 || area.height == 0) continue;
    StrokeRing ring;
    strokeRings(w, e, area, ring);
    const StrokePaint paint(e, r, canvas_);
    draw(e, w, area, ring, paint);
  }
}

void EffectPainter::joinStrokes(const LayerRecord& r, float* inner) {
  const unsigned colors = canvas_.target.colors;
  const size_t width = canvas_.width;
  // Strokes in other modes are blended onto what lies beneath the layer
  // (drawStrokesBeneath); here they only cut their inside ring out of it.
  const auto wanted = [](const LayerEffect& e) {
    return e.mode == BlendMode::Normal || e.position != LayerEffect::Position::Outside;
  };
  forEachStroke(r, wanted, [&](const LayerEffect& e, const EffectWindow& w, const CoverageRect& area,
                               const StrokeRing& ring, const StrokePaint& paint) {
    const bool normal = e.mode == BlendMode::Normal;
    float color[9] = {};
    for (int64_t y = area.top; y < area.top + area.height; ++y) {
      for (int64_t x = area.left; x < area.left + area.width; ++x) {
        const float a = w.shape.at(x, y);
        const float in = ring.inside.values.empty() ? 0.0f : a * ring.inside.at(x, y);
        const float out = ring.outside.values.empty() || !normal ? 0.0f : std::max(0.0f, ring.outside.at(x, y) - a);
        if (in <= 0 && out <= 0) continue;
        float* p = inner + (static_cast<size_t>(y - y0_) * width + static_cast<size_t>(x)) * stride_;
        // The inside ring replaces the layer's pixels whatever the stroke's
        // opacity: a faint stroke shows what lies beneath the layer, not
        // the layer (layer_comps' tongue and mouth). The rings then fill
        // their parts of the pixel.
        const float body = a > 0 ? p[colors] * std::max(0.0f, 1 - in / a) : 0.0f;
        const float k = normal ? paint.at(x, y, color) * e.opacity : 0.0f;
        const float part = (in + out) * k;
        const float total = body + part;
        if (total <= 0) {
          p[colors] = 0;
          continue;
        }
        for (unsigned c = 0; c < colors; ++c) p[c] = (p[c] * body + color[c] * part) / total;
        p[colors] = std::min(1.0f, total);
      }
    }
  });
}

void EffectPainter::drawStrokesBeneath(const LayerRecord& r, float* dst, float opacity) {
  // A stroke in another mode blends onto what lies beneath the layer: the
  // layer, cut by the inside ring, is drawn over it afterwards and covers
  // its own part of each edge pixel. So the stroke covers the rest of the
  // pixel as far as its ring reaches (layer_comps' eyes: a 65 % multiply
  // ring darkens the face around the eye's white, not the white).
  const unsigned colors = canvas_.target.colors;
  const size_t width = canvas_.width;
  const auto wanted = [](const LayerEffect& e) { return e.mode != BlendMode::Normal; };
  forEachStroke(r, wanted, [&](const LayerEffect& e, const EffectWindow& w, const CoverageRect& area,
                               const StrokeRing& ring, const StrokePaint& paint) {
    float src[9];
    for (int64_t y = area.top; y < area.top + area.height; ++y) {
      for (int64_t x = area.left; x < area.left + area.width; ++x) {
        const float a = w.shape.at(x, y);
        const float in = ring.inside.values.empty() ? 0.0f : a * ring.inside.at(x, y);
        const float out = ring.outside.values.empty() ? 0.0f : std::max(0.0f, ring.outside.at(x, y) - a);
        if (in + out <= 0) continue;
        const float rest = std::max(0.0f, a - in);  // the layer's part once the ring is cut out
        const float cover = std::min(1.0f, (in + out) / std::max(1e-6f, 1 - rest));
        const float k = paint.at(x, y, src);
        src[colors] = cover * k * e.opacity * opacity;
        if (src[colors] <= 0) continue;
        blendPixels(e.mode, dst + (static_cast<size_t>(y - y0_) * width + static_cast<size_t>(x)) * stride_, src, 1,
                    canvas_.target, x, y);
      }
    }
  });
}

void EffectPainter::applyBevels(const LayerRecord& r, float* inner, const float* shape) {
  // The bevel lies above the strokes: it shades the layer's pixels with
  // whatever strokes joined them. Each pixel is lit as the part of it the
  // layer covers (its shape, or the stroke's share where that is larger),
  // so a layer faded by fill opacity still shows its full light and shade.
  const unsigned colors = canvas_.target.colors;
  const size_t width = canvas_.width;
  for (const LayerEffect* effect : drawnEffects(r)) {
    const LayerEffect& e = *effect;
    if (e.kind != LayerEffect::Kind::Bevel || e.bevelStyle != LayerEffect::BevelStyle::Inner) continue;
    const EffectWindow& w = effectWindow(r);
    CoverageRect light = reach(w, r, y0_, y1_, canvas_.width, canvas_.height), shade;
    if (light.width == 0 || light.height == 0) continue;
    bevelShading(w.shape, bevelSize(e), e.depth, e.up, e.useGlobalLight ? canvas_.globalAngle : e.angle,
                 e.useGlobalLight ? canvas_.globalAltitude : e.altitude, light, shade);
    const auto highlight = fillColor(e.highlight, canvas_.mode, canvas_.depth);
    const auto shadow = fillColor(e.shadow, canvas_.mode, canvas_.depth);
    for (int64_t y = light.top; y < light.top + light.height; ++y) {
      for (int64_t x = light.left; x < light.left + light.width; ++x) {
        const size_t p = static_cast<size_t>(y - y0_) * width + static_cast<size_t>(x);
        if (shape[p] <= 0) continue;
        float* d = inner + p * stride_;
        const float cover = std::max(shape[p], d[colors]);
        d[colors] /= cover;
        for (int pass = 0; pass < 2; ++pass) {
          const float k = pass == 0 ? light.at(x, y) * e.highlightOpacity : shade.at(x, y) * e.shadowOpacity;
          if (k <= 0) continue;
          blendBevelLight(pass == 0 ? e.highlightMode : e.shadowMode, pass == 0 ? highlight.data() : shadow.data(), k,
                          d, canvas_.target, x, y);
        }
        d[colors] *= cover;
      }
    }
  }
}

void EffectPainter::drawBevelsOutside(const LayerRecord& r, float* dst, float opacity) {
  for (const LayerEffect* e : drawnEffects(r))
    if (e->kind == LayerEffect::Kind::Bevel && e->bevelStyle != LayerEffect::BevelStyle::Inner) drawBevelOutside(r, *e, dst, opacity);
}

}  // namespace engine
