// Groups, artboards and knockout, as the plan (plan/render_plan.h) chose
// to draw them.
#include <algorithm>
#include <cmath>

#include "engine/color/fill_color.h"
#include "engine/composite/band_renderer.h"

namespace engine {

void BandRenderer::drawIsolatedGroup(const PlanNode& group, float* dst) {
  // An isolated group holding only another isolated group: the inner one
  // lands on a transparent backdrop, where any mode but dissolve and hard
  // mix leaves it as it is, faded by its opacity and mask. So a chain of
  // such groups renders its innermost content into one buffer, fades it by
  // every inner group, and blends it as the outermost group: depth costs no
  // buffers.
  Buffer content = acquire();
  drawContent(group.innermost(), content.data(), nullptr);
  // Opacities multiply into one pass; masks are read row by row.
  float opacity = 1;
  for (const LayerPlan* fade : group.fades) {
    if (fade->masked) {
      fadeBand(content.data(), *fade);
    } else {
      opacity *= fade->opacity;
    }
  }
  if (opacity < 1) {
    const size_t pixels = size_t{canvas_.width} * (y1_ - y0_);
    for (size_t p = 0; p < pixels; ++p) content[p * stride_ + canvas_.target.colors] *= opacity;
  }
  blendBand(dst, content.data(), group.mode, group.layer->opacity, group.layer);
  release(std::move(content));
}

void BandRenderer::fadeBand(float* band, const LayerPlan& group) {
  // Only masked groups come here: their opacity goes with their mask.
  const unsigned colors = canvas_.target.colors;
  const size_t width = canvas_.width;
  const float opacity = group.opacity;
  const bool masked = group.masked;
  for (uint32_t y = y0_; y < y1_; ++y) {
    float* s = band + size_t{y - y0_} * width * stride_;
    if (masked) rows_.maskRow(*group.record, y, 0, canvas_.width, maskScratch_.data());
    for (size_t i = 0; i < width; ++i) s[i * stride_ + colors] *= opacity * (masked ? maskScratch_[i] : 1.0f);
  }
}

void BandRenderer::drawArtboard(const PlanNode& group, float* dst) {
  const LayerRecord::Artboard& ab = group.layer->record->artboard;
  const auto clampTo = [](double v, uint32_t hi) { return std::clamp<int64_t>(std::llround(v), 0, int64_t{hi}); };
  const int64_t left = clampTo(ab.left, canvas_.width), right = clampTo(ab.right, canvas_.width);
  const int64_t top = clampTo(ab.top, canvas_.height), bottom = clampTo(ab.bottom, canvas_.height);
  const unsigned colors = canvas_.target.colors;
  const size_t width = canvas_.width;
  Buffer before = acquire();
  std::copy(dst, dst + before.size(), before.begin());
  if (!ab.transparent) {
    Adjustment background;
    background.model = Adjustment::Model::Rgb;
    background.color = {ab.rgb[0], ab.rgb[1], ab.rgb[2], 0};
    const auto color = fillColor(background, canvas_.mode, canvas_.depth);
    for (int64_t y = std::max<int64_t>(top, y0_); y < std::min<int64_t>(bottom, y1_); ++y) {
      for (int64_t x = left; x < right; ++x) {
        float* d = dst + (static_cast<size_t>(y - y0_) * width + static_cast<size_t>(x)) * stride_;
        for (unsigned c = 0; c < colors; ++c) d[c] = color[c];
        d[colors] = 1;
      }
    }
  }
  if (group.kind == DrawKind::IsolatedGroup) {
    drawIsolatedGroup(group, dst);
  } else {
    drawPassThrough(group, dst);
  }
  // Nothing of the artboard shows outside its rect.
  for (uint32_t y = y0_; y < y1_; ++y) {
    const bool inside = int64_t{y} >= top && int64_t{y} < bottom;
    for (size_t x = 0; x < width; ++x) {
      if (inside && int64_t(x) >= left && int64_t(x) < right) continue;
      const size_t p = (size_t{y - y0_} * width + x) * stride_;
      std::copy(before.begin() + static_cast<std::ptrdiff_t>(p),
                before.begin() + static_cast<std::ptrdiff_t>(p + stride_), dst + p);
    }
  }
  release(std::move(before));
}

void BandRenderer::drawPassThrough(const PlanNode& group, float* dst) {
  const LayerPlan& layer = *group.layer;
  switch (group.kind) {
    case DrawKind::PassThrough: drawContent(group, dst, dst); return;  // no child reads the backdrop
    case DrawKind::PassThroughKeepingBackdrop: {
      Buffer backdrop = acquire();
      std::copy(dst, dst + backdrop.size(), backdrop.begin());
      drawContent(group, dst, backdrop.data());
      release(std::move(backdrop));
      return;
    }
    case DrawKind::FadedGroup: drawFadedGroup(group, dst); return;
    default: break;
  }
  // The children blend straight onto what is below; the group's opacity,
  // fill opacity and mask then fade between the result and what was there
  // before.
  Buffer before = acquire();
  std::copy(dst, dst + before.size(), before.begin());
  drawContent(group, dst, before.data());
  std::vector<float> fade;
  if (layer.masked) {
    fade.resize(size_t{canvas_.width} * (y1_ - y0_));
    for (uint32_t y = y0_; y < y1_; ++y)
      rows_.maskRow(*layer.record, y, 0, canvas_.width, fade.data() + size_t{y - y0_} * canvas_.width);
  }
  mixBand(dst, before.data(), dst, layer.masked ? fade.data() : nullptr, layer.alphaScale());
  release(std::move(before));
}

void BandRenderer::drawFadedGroup(const PlanNode& group, float* dst) {
  Buffer content = acquire();
  drawContent(group, content.data(), nullptr);
  blendBand(dst, content.data(), BlendMode::Normal, group.layer->alphaScale(), group.layer);
  release(std::move(content));
}

void BandRenderer::drawContent(const PlanNode& group, float* dst, const float* backdrop) {
  const float* savedBackdrop = groupBackdrop_;
  groupBackdrop_ = backdrop;
  drawList(group.content, dst);
  groupBackdrop_ = savedBackdrop;
}

// Knockout. A layer with shallow knockout inside a
// group does not blend with the group's layers beneath it: it composites
// onto the group's backdrop (transparent for an isolated group, what lay
// below the group for a pass-through one) with its fill opacity alone, and
// that result replaces what the group held so far as far as the layer's
// shape reaches (its transparency and masks times its opacity): a soft
// edge pixel of coverage a keeps 1 - a of the group and adds a of the
// knocked-out colour, and a layer of fill opacity 0 punches a hole through
// to the backdrop. knockout-isolated-groups.psd
// shows both: overlapping multiply ellipses come out as one flat colour in
// an isolated group, and as the backdrop multiplied once in a pass-through
// group.

void BandRenderer::drawKnockout(const LayerPlan& layer, float* dst) {
  const LayerRecord& r = *layer.record;
  const unsigned colors = canvas_.target.colors;
  const size_t width = canvas_.width;
  Buffer knocked = acquire();
  if (groupBackdrop_) std::copy(groupBackdrop_, groupBackdrop_ + knocked.size(), knocked.begin());
  std::vector<float> shape(width * (y1_ - y0_), 0.0f);
  const bool fillLayer = r.rect.empty();
  const int64_t top = fillLayer ? y0_ : std::max<int64_t>(y0_, r.rect.top);
  const int64_t bottom = fillLayer ? y1_ : std::min<int64_t>(y1_, r.rect.bottom);
  const int64_t x0 = fillLayer ? 0 : std::max<int64_t>(0, r.rect.left);
  const int64_t x1 = fillLayer ? canvas_.width : std::min<int64_t>(canvas_.width, r.rect.right);
  const float opacity = layer.opacity, fill = layer.fillOpacity;
  for (int64_t y = top; y < bottom && x0 < x1; ++y) {
    float* row = rowScratch_.data();
    if (fillLayer) {
      rows_.fillRow(r, y, row);
    } else {
      rows_.layerRow(r, y, x0, x1, row);
    }
    const auto n = static_cast<size_t>(x1 - x0);
    const size_t first = static_cast<size_t>(y - y0_) * width + static_cast<size_t>(x0);
    for (size_t i = 0; i < n; ++i) {
      float& a = row[(fillLayer ? static_cast<size_t>(x0) + i : i) * stride_ + colors];
      shape[first + i] = a * opacity;
      a = a > 0 ? fill : 0.0f;
    }
    const float* src = fillLayer ? row + static_cast<size_t>(x0) * stride_ : row;
    blendPixels(r.blendMode, knocked.data() + first * stride_, src, n, canvas_.target, x0, y);
  }
  mixBand(dst, dst, knocked.data(), shape.data(), 1.0f);
  release(std::move(knocked));
}

}  // namespace engine
