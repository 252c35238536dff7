#include "engine/composite/band_renderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/memory_budget.h"
#include "engine/color/fill_color.h"
#include "engine/composite/adjustments/apply_adjustment.h"
#include "engine/composite/plan/row_reach.h"

namespace engine {
namespace {

// The canvas, when the renderer can draw on it: a pixel's colours and alpha
// fit the fixed scratch of the blending loops.
const CanvasSpec& supported(const CanvasSpec& canvas) {
  if (canvas.target.colors > 7) throw Error("Compositing layers of more than seven colour channels is not supported.");
  return canvas;
}

}  // namespace

BandRenderer::BandRenderer(const MappedFile& file, const LayerInfo& info, const LayerNode& tree,
                           const CanvasSpec& canvas, MemoryBudget* budget)
    : tree_(tree),
      canvas_(supported(canvas)),
      stride_(canvas.target.colors + 1),
      rows_(file, info, canvas, budget),
      effects_(info, canvas, rows_),
      info_(info),
      reach_(rowReach(info, tree, canvas)),
      budget_(budget) {
  rowScratch_.resize(size_t{canvas.width} * stride_);
  maskScratch_.resize(canvas.width);
}

BandRenderer::~BandRenderer() {
  if (budget_) budget_->giveBack(bufferBytesTaken_);
}

BandRenderer::Buffer BandRenderer::acquire() {
  Buffer b;
  if (!pool_.empty()) {
    b = std::move(pool_.back());
    pool_.pop_back();
  }
  const size_t size = size_t{canvas_.width} * (y1_ - y0_) * stride_;
  if (budget_ && size > b.capacity()) {
    // Buffers go back to the pool, never to the system, until the renderer
    // ends: what counts is every buffer made so far.
    const size_t more = (size - b.capacity()) * sizeof(float);
    budget_->take(more, "the band buffers of the layer compositor (groups within groups each hold one)");
    bufferBytesTaken_ += more;
    b.reserve(size);
  }
  b.assign(size, 0.0f);
  return b;
}

void BandRenderer::release(Buffer&& buffer) { pool_.push_back(std::move(buffer)); }

void BandRenderer::render(uint32_t y0, uint32_t y1, float* out) {
  y0_ = y0;
  y1_ = y1;
  effects_.startBand(y0, y1);
  const size_t count = size_t{canvas_.width} * (y1 - y0) * stride_;
  std::fill(out, out + count, 0.0f);
  renderList(tree_.children, out);
  // Layers that end above the next band give back their decoders and windows.
  rows_.finishAbove(y1);
  effects_.finishAbove(y1);
}

void BandRenderer::renderList(const std::vector<LayerNode>& nodes, float* dst) {
  for (size_t i = 0; i < nodes.size();) {
    size_t j = i + 1;
    while (j < nodes.size() && nodes[j].record && nodes[j].record->clipped) ++j;
    if (!reachesBand(&nodes[i], j - i)) {
      i = j;
      continue;
    }
    const bool restricted = restrictedPlanes(nodes[i].record, canvas_.target.colors) > 0;
    const std::vector<float> kept = restricted ? saveRestrictedChannels(*nodes[i].record, dst) : std::vector<float>{};
    if (j == i + 1 && inGroup_ && nodes[i].record && nodes[i].record->visible && !nodes[i].group &&
        drawsKnockout(*nodes[i].record)) {
      renderKnockout(*nodes[i].record, dst);
    } else if (j == i + 1) {
      renderNode(nodes[i], dst);
    } else if (nodes[i].record && nodes[i].record->visible) {
      // A pass-through group as clipping base keeps its own way of blending
      // (its children reach the backdrop) unless it clips like a layer (see
      // actsAsIsolated); a layer base, and a group of any other mode, which
      // is isolated, clip in isolation and blend with the base's mode.
      if (nodes[i].group && nodes[i].record->effectiveBlendMode() == BlendMode::PassThrough &&
          !actsAsIsolated(nodes[i])) {
        renderClipGroupInline(nodes[i], &nodes[i + 1], j - i - 1, dst);
      } else if (isAdjustmentBase(*nodes[i].record)) {
        renderClipAdjustment(nodes[i], &nodes[i + 1], j - i - 1, dst);
      } else {
        renderClipGroup(nodes[i], &nodes[i + 1], j - i - 1, dst);
      }
    }
    if (restricted) restoreRestrictedChannels(*nodes[i].record, kept, dst);
    i = j;
  }
}

size_t BandRenderer::restrictedPlanes(const LayerRecord* r, unsigned colors) {
  if (!r || !r->visible) return 0;
  const uint32_t colorBits = colors >= 32 ? ~0u : (1u << colors) - 1;
  const auto count = static_cast<size_t>(std::popcount(r->restrictedChannels & colorBits));
  return count > 0 ? count + 1 : 0;
}

std::vector<float> BandRenderer::saveRestrictedChannels(const LayerRecord& r, const float* dst) const {
  const unsigned colors = canvas_.target.colors;
  const size_t pixels = size_t{canvas_.width} * (y1_ - y0_);
  std::vector<float> saved;
  saved.reserve(pixels * restrictedPlanes(&r, colors));
  for (size_t p = 0; p < pixels; ++p) {
    const float* d = dst + p * stride_;
    saved.push_back(d[colors]);
    for (unsigned c = 0; c < colors; ++c)
      if (r.restrictedChannels & (1u << c)) saved.push_back(d[c]);
  }
  return saved;
}

void BandRenderer::restoreRestrictedChannels(const LayerRecord& r, const std::vector<float>& saved, float* dst) const {
  // The layer's colour stands where the backdrop was empty: there is no
  // backdrop colour to keep.
  const unsigned colors = canvas_.target.colors;
  const size_t pixels = size_t{canvas_.width} * (y1_ - y0_);
  size_t k = 0;
  for (size_t p = 0; p < pixels; ++p) {
    float* d = dst + p * stride_;
    const bool backdrop = saved[k++] > 0;
    for (unsigned c = 0; c < colors; ++c) {
      if (!(r.restrictedChannels & (1u << c))) continue;
      if (backdrop) d[c] = saved[k];
      ++k;
    }
  }
}

bool BandRenderer::reachesRows(uint32_t y0, uint32_t y1) const {
  for (const auto& node : tree_.children) {
    if (!node.record) return true;
    if (reach_[static_cast<size_t>(node.record - info_.layers.data())].meets(y0, y1)) return true;
  }
  return false;
}

bool BandRenderer::reachesBand(const LayerNode* nodes, size_t count) const {
  for (size_t k = 0; k < count; ++k) {
    if (!nodes[k].record) return true;
    const auto index = static_cast<size_t>(nodes[k].record - info_.layers.data());
    if (reach_[index].meets(y0_, y1_)) return true;
  }
  return false;
}

void BandRenderer::renderNode(const LayerNode& node, float* dst) {
  if (!node.record || !node.record->visible) return;
  const LayerRecord& r = *node.record;
  if (node.group) {
    const BlendMode mode = r.effectiveBlendMode();
    if (r.isArtboard && r.artboard.known) {
      renderArtboard(node, dst, mode);
    } else if (mode == BlendMode::PassThrough) {
      renderGroupPassThrough(node, dst);
    } else {
      renderGroupIsolated(node, dst, mode);
    }
    return;
  }
  if (EffectPainter::drawsEffects(r)) {
    // The layer and its effects render as a clipping group of their own.
    renderClipGroup(node, nullptr, 0, dst);
    return;
  }
  if (drawsSoftFill(r)) {
    renderFill(r, dst);
    return;
  }
  if (r.rect.empty()) {
    if (LayerRows::isFillLayer(r)) {
      if (LayerRows::isDrawnFill(r)) renderFill(r, dst);
    } else if (r.adjustment.kind != Adjustment::Kind::None) {
      renderAdjustment(r, dst);
    }
    return;
  }
  renderPixelLayer(r, dst, (r.opacity / 255.0f) * (r.fillOpacity / 255.0f), r.blendMode);
}

void BandRenderer::renderPixelLayer(const LayerRecord& r, float* dst, float alphaScale, BlendMode mode) {
  const int64_t top = std::max<int64_t>(y0_, r.rect.top), bottom = std::min<int64_t>(y1_, r.rect.bottom);
  const int64_t x0 = std::max<int64_t>(0, r.rect.left), x1 = std::min<int64_t>(canvas_.width, r.rect.right);
  if (top >= bottom || x0 >= x1 || alphaScale <= 0) return;
  const unsigned colors = canvas_.target.colors;
  const size_t n = static_cast<size_t>(x1 - x0);
  if (mode == BlendMode::Dissolve) {
    dissolvePixelLayer(r, dst, alphaScale, top, bottom, x0, x1);
    return;
  }
  for (int64_t y = top; y < bottom; ++y) {
    float* row = rowScratch_.data();
    rows_.layerRow(r, y, x0, x1, row);
    if (alphaScale < 1)
      for (size_t i = 0; i < n; ++i) row[i * stride_ + colors] *= alphaScale;
    float* target = dst + ((static_cast<size_t>(y - y0_) * canvas_.width) + static_cast<size_t>(x0)) * stride_;
    blendPixels(mode, target, row, n, canvas_.target, x0, y, alphaScale);
  }
}

void BandRenderer::dissolvePixelLayer(const LayerRecord& r, float* dst, float alphaScale, int64_t top, int64_t bottom,
                                      int64_t x0, int64_t x1) {
  // Dissolve picks whole pixels by the layer's own transparency and
  // opacity; its masks then shape the picked pixels. A shape's outline is
  // such a mask: in the editor's documents the anti-aliased rim of a
  // dissolving shape keeps its soft edge and is drawn as often as its inside.
  const unsigned colors = canvas_.target.colors;
  const size_t n = static_cast<size_t>(x1 - x0);
  const bool masked = LayerRows::maskApplies(r), outlined = LayerRows::storesOutline(r);
  float* cut = maskScratch_.data();
  for (int64_t y = top; y < bottom; ++y) {
    float* row = rowScratch_.data();
    rows_.layerRow(r, y, x0, x1, row, false);
    if (masked) {
      rows_.maskRow(r, y, x0, x1, cut);
    } else {
      std::fill(cut, cut + n, 1.0f);
    }
    for (size_t i = 0; i < n; ++i) {
      float& alpha = row[i * stride_ + colors];
      if (outlined) cut[i] *= alpha, alpha = 1;
      alpha *= alphaScale;
    }
    float* target = dst + ((static_cast<size_t>(y - y0_) * canvas_.width) + static_cast<size_t>(x0)) * stride_;
    dissolvePixels(target, row, cut, n, canvas_.target, x0, y);
  }
}

bool BandRenderer::drawsSoftFill(const LayerRecord& r) {
  const auto kind = r.adjustment.kind;
  return r.isAdjustment && !r.rect.empty() &&
         (kind == Adjustment::Kind::SolidColor || kind == Adjustment::Kind::GradientFill) && r.hasVectorMask &&
         !r.vectorMaskDisabled && r.vectorPath.drawable() && !r.isGroupEnd() &&
         (r.vectorDensity < 255 || (r.vectorFeather > 0 && !r.vectorFeatherOversized));
}

void BandRenderer::renderFill(const LayerRecord& r, float* dst) {
  // A fill layer covers the canvas with its colour, shaped by its masks.
  const unsigned colors = canvas_.target.colors;
  const float scale = (r.opacity / 255.0f) * (r.fillOpacity / 255.0f);
  const size_t width = canvas_.width;
  // Dissolve picks pixels before the masks and outline shape them
  // (dissolvePixelLayer).
  const bool dissolve = r.blendMode == BlendMode::Dissolve;
  for (uint32_t y = y0_; y < y1_; ++y) {
    float* row = rowScratch_.data();
    rows_.fillRow(r, y, row, dissolve ? maskScratch_.data() : nullptr);
    for (size_t i = 0; i < width; ++i) row[i * stride_ + colors] *= scale;
    float* target = dst + size_t{y - y0_} * width * stride_;
    if (dissolve) {
      dissolvePixels(target, row, maskScratch_.data(), width, canvas_.target, 0, y);
    } else {
      blendPixels(r.blendMode, target, row, width, canvas_.target, 0, y, scale);
    }
  }
}

void BandRenderer::renderAdjustment(const LayerRecord& r, float* dst) {
  // An adjustment changes the colours below it, where its mask and opacity
  // let it, through its blend mode; it never changes their alpha.
  const unsigned colors = canvas_.target.colors;
  const float scale = (r.opacity / 255.0f) * (r.fillOpacity / 255.0f);
  const size_t width = canvas_.width;
  const bool masked = LayerRows::maskApplies(r);
  float below[9], adjusted[9];
  for (uint32_t y = y0_; y < y1_; ++y) {
    if (masked) rows_.maskRow(r, y, 0, canvas_.width, maskScratch_.data());
    float* d = dst + size_t{y - y0_} * width * stride_;
    for (size_t i = 0; i < width; ++i, d += stride_) {
      const float k = scale * (masked ? maskScratch_[i] : 1.0f);
      if (k <= 0 || d[colors] <= 0) continue;
      for (unsigned c = 0; c < colors; ++c) below[c] = adjusted[c] = d[c];
      below[colors] = 1;
      applyAdjustment(r.adjustment, adjusted, colors, canvas_.mode, canvas_.depth);
      adjusted[colors] = k;
      blendPixels(r.blendMode, below, adjusted, 1, canvas_.target, static_cast<int64_t>(i), y);
      for (unsigned c = 0; c < colors; ++c) d[c] = below[c];
    }
  }
}

void BandRenderer::blendBand(float* dst, float* src, BlendMode mode, float scale, const LayerRecord* maskOwner) {
  const unsigned colors = canvas_.target.colors;
  const size_t width = canvas_.width;
  const bool masked = maskOwner && LayerRows::maskApplies(*maskOwner);
  if (mode == BlendMode::PassThrough) mode = BlendMode::Normal;
  for (uint32_t y = y0_; y < y1_; ++y) {
    float* s = src + size_t{y - y0_} * width * stride_;
    if (masked) rows_.maskRow(*maskOwner, y, 0, canvas_.width, maskScratch_.data());
    for (size_t i = 0; i < width; ++i) s[i * stride_ + colors] *= scale * (masked ? maskScratch_[i] : 1.0f);
    blendPixels(mode, dst + size_t{y - y0_} * width * stride_, s, width, canvas_.target, 0, y, scale);
  }
}

const LayerNode* BandRenderer::foldedChild(const LayerNode& group) {
  if (group.children.size() != 1) return nullptr;
  const LayerNode& child = group.children.front();
  if (!child.group || !child.record || !child.record->visible || child.record->clipped || child.record->isArtboard)
    return nullptr;
  const BlendMode mode = child.record->effectiveBlendMode();
  if (mode == BlendMode::PassThrough || mode == BlendMode::Dissolve || mode == BlendMode::HardMix) return nullptr;
  return &child;
}

void BandRenderer::renderGroupIsolated(const LayerNode& group, float* dst, BlendMode mode) {
  // An isolated group holding only another isolated group: the inner one
  // lands on a transparent backdrop, where any mode but dissolve and hard
  // mix leaves it as it is, faded by its opacity and mask. So a chain of
  // such groups renders its innermost content into one buffer, fades it by
  // every inner group, and blends it as the outermost group: depth costs no
  // buffers.
  const LayerNode* inner = &group;
  std::vector<const LayerRecord*> fades;
  while (const LayerNode* child = foldedChild(*inner)) {
    inner = child;
    fades.push_back(child->record);
  }
  Buffer content = acquire();
  renderChildren(*inner, content.data(), nullptr);
  // Opacities multiply into one pass; masks are read row by row.
  float opacity = 1;
  for (const LayerRecord* r : fades) {
    if (LayerRows::maskApplies(*r)) {
      fadeBand(content.data(), *r);
    } else {
      opacity *= r->opacity / 255.0f;
    }
  }
  if (opacity < 1) {
    const size_t pixels = size_t{canvas_.width} * (y1_ - y0_);
    for (size_t p = 0; p < pixels; ++p) content[p * stride_ + canvas_.target.colors] *= opacity;
  }
  blendBand(dst, content.data(), mode, group.record->opacity / 255.0f, group.record);
  release(std::move(content));
}

void BandRenderer::fadeBand(float* band, const LayerRecord& r) {
  // Only masked groups come here: their opacity goes with their mask.
  const unsigned colors = canvas_.target.colors;
  const size_t width = canvas_.width;
  const float opacity = r.opacity / 255.0f;
  const bool masked = LayerRows::maskApplies(r);
  for (uint32_t y = y0_; y < y1_; ++y) {
    float* s = band + size_t{y - y0_} * width * stride_;
    if (masked) rows_.maskRow(r, y, 0, canvas_.width, maskScratch_.data());
    for (size_t i = 0; i < width; ++i) s[i * stride_ + colors] *= opacity * (masked ? maskScratch_[i] : 1.0f);
  }
}

void BandRenderer::renderArtboard(const LayerNode& group, float* dst, BlendMode mode) {
  const LayerRecord::Artboard& ab = group.record->artboard;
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
  if (mode == BlendMode::PassThrough) {
    renderGroupPassThrough(group, dst);
  } else {
    renderGroupIsolated(group, dst, mode);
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

void BandRenderer::renderGroupPassThrough(const LayerNode& group, float* dst) {
  const LayerRecord& r = *group.record;
  const bool masked = LayerRows::maskApplies(r);
  if (r.opacity == 255 && r.fillOpacity == 255 && !masked) {
    if (!hasKnockoutChild(group)) {
      renderChildren(group, dst, dst);  // no child reads the backdrop
      return;
    }
    Buffer backdrop = acquire();
    std::copy(dst, dst + backdrop.size(), backdrop.begin());
    renderChildren(group, dst, backdrop.data());
    release(std::move(backdrop));
    return;
  }
  if (r.fillOpacity < 255 && actsAsIsolated(group)) {
    renderGroupFaded(group, dst);
    return;
  }
  // The children blend straight onto what is below; the group's opacity,
  // fill opacity and mask then fade between the result and what was there
  // before.
  Buffer before = acquire();
  std::copy(dst, dst + before.size(), before.begin());
  renderChildren(group, dst, before.data());
  std::vector<float> fade;
  if (masked) {
    fade.resize(size_t{canvas_.width} * (y1_ - y0_));
    for (uint32_t y = y0_; y < y1_; ++y)
      rows_.maskRow(r, y, 0, canvas_.width, fade.data() + size_t{y - y0_} * canvas_.width);
  }
  mixBand(dst, before.data(), dst, masked ? fade.data() : nullptr, (r.opacity / 255.0f) * (r.fillOpacity / 255.0f));
  release(std::move(before));
}

void BandRenderer::renderClipGroupInline(const LayerNode& base, const LayerNode* clips, size_t clipCount, float* dst) {
  // A group as clipping base renders as usual (a pass-through group's
  // children still blend with what is below). The clipped layers then
  // render onto that result taken as opaque, which shows through the
  // group's shape (the alpha of its content alone, times its mask and
  // opacity) over what lay below the group; the outcome replaces the
  // group's result as far as the clipped layers cover (their own alpha):
  // a clipped colour keeps none of the group's colour at its soft edges.
  const LayerRecord& br = *base.record;
  const unsigned colors = canvas_.target.colors;
  const size_t width = canvas_.width;
  std::vector<float> shape(width * (y1_ - y0_), 0.0f);
  {
    Buffer content = acquire();
    renderChildren(base, content.data(), nullptr);
    const bool masked = LayerRows::maskApplies(br);
    const float opacity = br.opacity / 255.0f;
    for (uint32_t y = y0_; y < y1_; ++y) {
      if (masked) rows_.maskRow(br, y, 0, canvas_.width, maskScratch_.data());
      for (size_t i = 0; i < width; ++i) {
        const size_t p = size_t{y - y0_} * width + i;
        shape[p] = content[p * stride_ + colors] * opacity * (masked ? maskScratch_[i] : 1.0f);
      }
    }
    release(std::move(content));
  }
  Buffer before = acquire();
  std::copy(dst, dst + before.size(), before.begin());
  renderNode(base, dst);
  // The clipped layers' own coverage, alone; an adjustment covers wherever
  // its mask and opacity let it change anything (its result in `clipped`
  // is already faded by them).
  Buffer alone = acquire();
  std::vector<float> adjusted(shape.size(), 0.0f);
  for (size_t i = 0; i < clipCount; ++i) {
    const LayerRecord* r = clips[i].record;
    if (!clips[i].group && r && r->visible && isAdjustmentBase(*r) && r->adjustment.kind != Adjustment::Kind::None) {
      const bool masked = LayerRows::maskApplies(*r);
      const float scale = (r->opacity / 255.0f) * (r->fillOpacity / 255.0f);
      for (uint32_t y = y0_; y < y1_; ++y) {
        if (masked) rows_.maskRow(*r, y, 0, canvas_.width, maskScratch_.data());
        for (size_t x = 0; x < width; ++x) {
          if (scale * (masked ? maskScratch_[x] : 1.0f) > 0) adjusted[size_t{y - y0_} * width + x] = 1;
        }
      }
    } else {
      renderNode(clips[i], alone.data());
    }
  }
  Buffer clipped = acquire();
  std::copy(dst, dst + clipped.size(), clipped.begin());
  for (size_t p = 0; p < shape.size(); ++p)
    if (shape[p] > 0) clipped[p * stride_ + colors] = 1;
  for (size_t i = 0; i < clipCount; ++i) renderNode(clips[i], clipped.data());
  mixBand(clipped.data(), before.data(), clipped.data(), shape.data(), 1.0f);
  std::vector<float> coverage(shape.size());
  for (size_t p = 0; p < shape.size(); ++p) {
    const float a = alone[p * stride_ + colors];
    coverage[p] = a + adjusted[p] - a * adjusted[p];
  }
  mixBand(dst, dst, clipped.data(), coverage.data(), 1.0f);
  release(std::move(clipped));
  release(std::move(alone));
  release(std::move(before));
}

void BandRenderer::mixBand(float* out, const float* from, const float* to, const float* k, float scale) {
  const unsigned colors = canvas_.target.colors;
  const size_t pixels = size_t{canvas_.width} * (y1_ - y0_);
  for (size_t p = 0; p < pixels; ++p) {
    const float t = scale * (k ? k[p] : 1.0f);
    const float* a = from + p * stride_;
    const float* b = to + p * stride_;
    float* o = out + p * stride_;
    if (t >= 1) {
      if (o != b) std::copy(b, b + stride_, o);
      continue;
    }
    const float aa = a[colors], ab = b[colors];
    const float ar = aa + (ab - aa) * t;
    for (unsigned c = 0; c < colors; ++c) {
      const float premultiplied = a[c] * aa + (b[c] * ab - a[c] * aa) * t;
      o[c] = ar > 0 ? premultiplied / ar : 0;
    }
    o[colors] = ar;
  }
}

void BandRenderer::renderClipGroup(const LayerNode& base, const LayerNode* clips, size_t clipCount, float* dst) {
  // The clipped layers composite onto the base alone; the result then shows
  // through the base's shape (its transparency and mask) with the base's
  // opacity and blend mode. The base's fill opacity fades only its own
  // pixels.
  const LayerRecord& br = *base.record;
  const unsigned colors = canvas_.target.colors;
  const size_t width = canvas_.width;
  Buffer inner = acquire();
  std::vector<float> shape(width * (y1_ - y0_), 0.0f);
  BlendMode mode = br.blendMode;
  const bool effects = !base.group && EffectPainter::drawsEffects(br);
  if (effects) effects_.drawEffectsBelow(br, dst, br.opacity / 255.0f);
  if (base.group) {
    mode = br.effectiveBlendMode();
    renderChildren(base, inner.data(), nullptr);
    const bool masked = LayerRows::maskApplies(br);
    for (uint32_t y = y0_; y < y1_; ++y) {
      if (masked) rows_.maskRow(br, y, 0, canvas_.width, maskScratch_.data());
      for (size_t i = 0; i < width; ++i) {
        const size_t p = size_t{y - y0_} * width + i;
        float& a = inner[p * stride_ + colors];
        shape[p] = a * (masked ? maskScratch_[i] : 1.0f);
        a = shape[p] > 0 ? 1.0f : 0.0f;
      }
    }
  } else if (!br.rect.empty() || LayerRows::isDrawnFill(br)) {
    // A fill with a soft vector mask shows beyond its sharp stored pixels.
    const bool fillLayer = br.rect.empty() || drawsSoftFill(br);
    const int64_t top = fillLayer ? y0_ : std::max<int64_t>(y0_, br.rect.top);
    const int64_t bottom = fillLayer ? y1_ : std::min<int64_t>(y1_, br.rect.bottom);
    const int64_t x0 = fillLayer ? 0 : std::max<int64_t>(0, br.rect.left);
    const int64_t x1 = fillLayer ? canvas_.width : std::min<int64_t>(canvas_.width, br.rect.right);
    const float fill = br.fillOpacity / 255.0f;
    for (int64_t y = top; y < bottom && x0 < x1; ++y) {
      float* row = rowScratch_.data();
      if (fillLayer) {
        rows_.fillRow(br, y, row);
      } else {
        rows_.layerRow(br, y, x0, x1, row);
      }
      for (int64_t x = x0; x < x1; ++x) {
        const size_t p = static_cast<size_t>(y - y0_) * width + static_cast<size_t>(x);
        const float* s = row + static_cast<size_t>(x - x0) * stride_;
        float* d = inner.data() + p * stride_;
        shape[p] = s[colors];
        for (unsigned c = 0; c < colors; ++c) d[c] = s[c];
        d[colors] = s[colors] > 0 ? fill : 0.0f;
      }
    }
  }
  // Interior effects blended as a group belong to the layer's own pixels,
  // beneath its clipped layers; otherwise they cover the clipped layers too.
  if (effects && br.interiorAsGroup) effects_.applyInteriorEffects(br, inner.data(), shape.data());
  for (size_t i = 0; i < clipCount; ++i) renderNode(clips[i], inner.data());
  if (effects && !br.interiorAsGroup) effects_.applyInteriorEffects(br, inner.data(), shape.data());
  for (size_t p = 0; p < shape.size(); ++p) inner[p * stride_ + colors] *= shape[p];
  if (effects) effects_.joinStrokes(br, inner.data());
  if (effects) effects_.applyBevels(br, inner.data(), shape.data());
  if (effects) effects_.drawStrokesBeneath(br, dst, br.opacity / 255.0f);
  blendBand(dst, inner.data(), mode, br.opacity / 255.0f, nullptr);
  if (effects) effects_.drawBevelsOutside(br, dst, br.opacity / 255.0f);
  release(std::move(inner));
}

// How far adjustment layers reach: clipping onto an adjustment layer, and
// pass-through groups that act as isolated ones (clipping bases, fill
// opacity).

bool BandRenderer::isAdjustmentBase(const LayerRecord& r) {
  return r.isAdjustment && r.rect.empty() && !LayerRows::isFillLayer(r);
}

namespace {

bool blendsNormally(const LayerNode& node) {
  if (!node.record || !node.record->visible) return true;
  const BlendMode mode = node.group ? node.record->effectiveBlendMode() : node.record->blendMode;
  if (mode == BlendMode::Normal) return true;
  if (mode != BlendMode::PassThrough) return false;
  return std::all_of(node.children.begin(), node.children.end(), blendsNormally);
}

}  // namespace

bool BandRenderer::actsAsIsolated(const LayerNode& group) {
  // The corpus shows both sides: a group holding only an exposure layer
  // leaves the backdrop unadjusted under its clipped layer or its fill
  // opacity, and a group of normal layers clips with the edges of an
  // isolated group; a group holding a linear dodge, exclusion or lighter
  // colour layer still blends it with the backdrop.
  return group.record && group.record->effectiveBlendMode() == BlendMode::PassThrough &&
         std::all_of(group.children.begin(), group.children.end(), blendsNormally);
}

void BandRenderer::renderGroupFaded(const LayerNode& group, float* dst) {
  const LayerRecord& r = *group.record;
  Buffer content = acquire();
  renderChildren(group, content.data(), nullptr);
  blendBand(dst, content.data(), BlendMode::Normal, (r.opacity / 255.0f) * (r.fillOpacity / 255.0f), &r);
  release(std::move(content));
}

void BandRenderer::renderClipAdjustment(const LayerNode& base, const LayerNode* clips, size_t clipCount, float* dst) {
  // An adjustment layer has no pixels of its own: its shape is its mask
  // (and opacity). It adjusts what lies below as usual; the layers clipped
  // to it then apply to that result, only where the shape lets them.
  const LayerRecord& br = *base.record;
  renderNode(base, dst);
  const size_t width = canvas_.width;
  std::vector<float> shape(width * (y1_ - y0_), br.opacity / 255.0f);
  if (LayerRows::maskApplies(br)) {
    for (uint32_t y = y0_; y < y1_; ++y) {
      rows_.maskRow(br, y, 0, canvas_.width, maskScratch_.data());
      for (size_t i = 0; i < width; ++i) shape[size_t{y - y0_} * width + i] *= maskScratch_[i];
    }
  }
  Buffer clipped = acquire();
  std::copy(dst, dst + clipped.size(), clipped.begin());
  for (size_t i = 0; i < clipCount; ++i) renderNode(clips[i], clipped.data());
  mixBand(dst, dst, clipped.data(), shape.data(), 1.0f);
  release(std::move(clipped));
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

bool BandRenderer::drawsKnockout(const LayerRecord& r) {
  if (r.knockout != LayerRecord::Knockout::Shallow || r.isGroupEnd() || EffectPainter::drawsEffects(r)) return false;
  return !r.rect.empty() || LayerRows::isDrawnFill(r);
}

bool BandRenderer::hasKnockoutChild(const LayerNode& group) {
  return std::any_of(group.children.begin(), group.children.end(), [](const LayerNode& c) {
    return c.record && !c.group && c.record->visible && drawsKnockout(*c.record);
  });
}

void BandRenderer::renderChildren(const LayerNode& group, float* dst, const float* backdrop) {
  const float* savedBackdrop = groupBackdrop_;
  const bool savedInGroup = inGroup_;
  groupBackdrop_ = backdrop;
  inGroup_ = true;
  renderList(group.children, dst);
  groupBackdrop_ = savedBackdrop;
  inGroup_ = savedInGroup;
}

void BandRenderer::renderKnockout(const LayerRecord& r, float* dst) {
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
  const float opacity = r.opacity / 255.0f, fill = r.fillOpacity / 255.0f;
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

namespace engine {

// The buffers each way of rendering holds while it renders what lies
// within it, mirroring the functions above: `buffer` planes for a band
// buffer, one plane for a shape or fade of the band.

size_t BandRenderer::planesNeeded(const LayerNode& tree, unsigned colors) {
  return listPlanes(tree.children, size_t{colors} + 1, false);
}

size_t BandRenderer::listPlanes(const std::vector<LayerNode>& nodes, size_t buffer, bool inGroup) {
  size_t most = 0;
  for (size_t i = 0; i < nodes.size();) {
    size_t j = i + 1;
    while (j < nodes.size() && nodes[j].record && nodes[j].record->clipped) ++j;
    const LayerNode& base = nodes[i];
    size_t clips = 0;
    for (size_t k = i + 1; k < j; ++k) clips = std::max(clips, nodePlanes(nodes[k], buffer));
    size_t need = 0;
    if (j == i + 1 && inGroup && base.record && base.record->visible && !base.group && drawsKnockout(*base.record)) {
      need = buffer + 1;
    } else if (j == i + 1) {
      need = nodePlanes(base, buffer);
    } else if (base.record && base.record->visible) {
      if (base.group && !actsAsIsolated(base)) {
        need = std::max({buffer + 1 + listPlanes(base.children, buffer, true), buffer + 1 + nodePlanes(base, buffer),
                         3 * buffer + 2 + clips});
      } else if (isAdjustmentBase(*base.record)) {
        need = std::max(nodePlanes(base, buffer), buffer + 1 + clips);
      } else {
        need = buffer + 1 + std::max(base.group ? listPlanes(base.children, buffer, true) : 0, clips);
      }
    }
    most = std::max(most, need + restrictedPlanes(base.record, static_cast<unsigned>(buffer - 1)));
    i = j;
  }
  return most;
}

size_t BandRenderer::nodePlanes(const LayerNode& node, size_t buffer) {
  if (!node.record || !node.record->visible) return 0;
  const LayerRecord& r = *node.record;
  if (!node.group) return EffectPainter::drawsEffects(r) ? buffer + 1 : 0;
  const BlendMode mode = r.effectiveBlendMode();
  if (mode != BlendMode::PassThrough && !(r.isArtboard && r.artboard.known)) {
    const LayerNode* inner = &node;
    while (const LayerNode* child = foldedChild(*inner)) inner = child;
    return buffer + listPlanes(inner->children, buffer, true);
  }
  const size_t children = listPlanes(node.children, buffer, true);
  const size_t artboard = r.isArtboard && r.artboard.known ? buffer : 0;
  if (mode != BlendMode::PassThrough) return artboard + buffer + children;
  const bool plain = r.opacity == 255 && r.fillOpacity == 255 && !LayerRows::maskApplies(r);
  if (plain) return artboard + (hasKnockoutChild(node) ? buffer : 0) + children;
  return artboard + buffer + 1 + children;
}

}  // namespace engine
