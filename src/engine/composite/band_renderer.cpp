#include "engine/composite/band_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/error.h"
#include "engine/composite/apply_adjustment.h"
#include "engine/composite/channel_rows.h"
#include "engine/composite/feather_blur.h"
#include "engine/composite/fill_color.h"
#include "engine/composite/gradient_color.h"
#include "engine/composite/gradient_geometry.h"
#include "engine/composite/path_rasterizer.h"

namespace engine {
namespace {

float sampleToFloat(const uint8_t* row, size_t i, uint16_t depth) {
  switch (depth) {
    case 8:
      return row[i] * (1.0f / 255.0f);
    case 16:
      return static_cast<float>(row[2 * i] << 8 | row[2 * i + 1]) * (1.0f / 65535.0f);
    default: {
      const uint8_t* p = row + 4 * i;
      const uint32_t bits = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return f == f ? f : 0.0f;  // NaN: no light
    }
  }
}

// Samples [first, first + n) of a decoded row into every `stride`-th float.
void toFloats(const uint8_t* row, size_t first, size_t n, uint16_t depth, float* out, unsigned stride) {
  for (size_t i = 0; i < n; ++i) out[i * stride] = sampleToFloat(row, first + i, depth);
}

float clampUnit(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace

bool maskApplies(const LayerMask& mask) { return mask.present && !mask.disabled; }

// A pixel layer or group whose vector mask the editor did not rasterise
// into a mask channel (vector-mask.psd): its outline is drawn here. A
// shape layer's stored pixels already follow its outline.
static bool drawsOwnVectorMask(const LayerRecord& r) {
  return !r.isAdjustment && !r.isShape && r.hasVectorMask && !r.vectorMaskDisabled && r.vectorPath.drawable() && !r.mask.present &&
         !r.vectorMask.present;
}

bool maskApplies(const LayerRecord& record) {
  return maskApplies(record.mask) || maskApplies(record.vectorMask) || drawsOwnVectorMask(record);
}

struct BandRenderer::LayerState {
  bool opened = false;
  std::vector<std::unique_ptr<ChannelRows>> colors;
  std::unique_ptr<ChannelRows> alpha;
  struct Mask {
    std::unique_ptr<ChannelRows> rows;
    std::vector<float> cache;  // mask row of the whole canvas width
    int64_t cacheY = -1;
    std::unique_ptr<FeatherBlur> feather;  // the rows a feathered mask's blur reads
  } masks[2];  // the pixel mask, the vector mask
  std::vector<uint8_t> row;
  std::unique_ptr<PathRasterizer> outline;  // a fill layer's vector mask
  std::unique_ptr<FeatherBlur> outlineFeather;  // the rows a feathered outline's blur reads
  std::unique_ptr<GradientGeometry> gradient;  // a gradient fill laid over its box
  int64_t lastRow = 0;  // canvas row after which the layer is not needed
  // Decoders of their own for the rows that layer effects read ahead of
  // the band (shape_window.h), so the band's decoders never go back.
  std::unique_ptr<LayerState> ahead;
};

BandRenderer::BandRenderer(const MappedFile& file, const LayerInfo& info, const LayerNode& tree,
                           const CanvasSpec& canvas)
    : file_(file), info_(info), tree_(tree), canvas_(canvas), stride_(canvas.target.colors + 1) {
  if (canvas.target.colors > 7) throw Error("Compositing layers of more than seven colour channels is not supported.");
  states_.resize(info.layers.size());
  rowScratch_.resize(size_t{canvas.width} * stride_);
  maskScratch_.resize(canvas.width);
}

BandRenderer::~BandRenderer() = default;

BandRenderer::Buffer BandRenderer::acquire() {
  Buffer b;
  if (!pool_.empty()) {
    b = std::move(pool_.back());
    pool_.pop_back();
  }
  b.assign(size_t{canvas_.width} * (y1_ - y0_) * stride_, 0.0f);
  return b;
}

void BandRenderer::release(Buffer&& buffer) { pool_.push_back(std::move(buffer)); }

BandRenderer::LayerState& BandRenderer::state(const LayerRecord& record) {
  const size_t index = static_cast<size_t>(&record - info_.layers.data());
  auto& slot = states_.at(index);
  if (!slot) slot = std::make_unique<LayerState>();
  LayerState& st = *slot;
  if (!st.opened) open(st, record);
  return st;
}

void BandRenderer::open(LayerState& st, const LayerRecord& record) {
  st.opened = true;
  size_t rowBytes = 0;
  st.lastRow = record.rect.empty() ? int64_t{canvas_.height} : record.rect.bottom;
  if (!record.rect.empty()) {
    const auto w = static_cast<uint32_t>(record.rect.width());
    const auto h = static_cast<uint32_t>(record.rect.height());
    st.colors.resize(canvas_.target.colors);
    for (unsigned c = 0; c < canvas_.target.colors; ++c) {
      if (const LayerChannel* ch = record.channel(static_cast<int16_t>(c)))
        st.colors[c] = std::make_unique<ChannelRows>(file_, *ch, w, h, canvas_.depth, canvas_.psb);
    }
    if (const LayerChannel* ch = record.channel(kTransparencyChannel))
      st.alpha = std::make_unique<ChannelRows>(file_, *ch, w, h, canvas_.depth, canvas_.psb);
    rowBytes = size_t{w} * (canvas_.depth / 8);
  }
  const LayerMask* masks[2] = {&record.mask, &record.vectorMask};
  for (int i = 0; i < 2; ++i) {
    const LayerMask& m = *masks[i];
    if (!maskApplies(m) || m.rect.empty()) continue;
    if (const LayerChannel* ch = record.channel(m.channel)) {
      const auto w = static_cast<uint32_t>(m.rect.width());
      st.masks[i].rows = std::make_unique<ChannelRows>(file_, *ch, w, static_cast<uint32_t>(m.rect.height()),
                                                       canvas_.depth, canvas_.psb);
      rowBytes = std::max(rowBytes, size_t{w} * (canvas_.depth / 8));
      st.lastRow = std::max<int64_t>(st.lastRow, m.rect.bottom);
    }
  }
  st.row.resize(rowBytes);
}

void BandRenderer::finishLayersAbove(uint32_t y) {
  // Layers that end above the next band give back their decoders.
  for (auto& st : states_) {
    if (st && st->opened && st->lastRow <= y) {
      st->colors.clear();
      st->alpha.reset();
      for (auto& m : st->masks) m = {};
      st->row = {};
      st->outline.reset();
      st->outlineFeather.reset();
      st->ahead.reset();
      st->gradient.reset();
    }
  }
  finishEffectsAbove(y);
}

void BandRenderer::render(uint32_t y0, uint32_t y1, float* out) {
  y0_ = y0;
  y1_ = y1;
  const size_t count = size_t{canvas_.width} * (y1 - y0) * stride_;
  std::fill(out, out + count, 0.0f);
  renderList(tree_.children, out);
  finishLayersAbove(y1);
}

const float* BandRenderer::outlineRow(const LayerRecord& r, LayerState& st, int64_t y) {
  if (!st.outline) st.outline = std::make_unique<PathRasterizer>(r.vectorPath, canvas_.width, canvas_.height);
  const auto width = static_cast<int64_t>(canvas_.width);
  coverage_.resize(canvas_.width);
  if (r.vectorFeather <= 0 || r.vectorFeatherOversized || width == 0) {
    st.outline->row(y, coverage_.data());
    return coverage_.data();
  }
  // The outline blurred by the vector mask's feather; beyond the canvas
  // its edge columns continue.
  if (!st.outlineFeather) st.outlineFeather = std::make_unique<FeatherBlur>(r.vectorFeather, width);
  const int64_t reach = st.outlineFeather->reach();
  const float* blurred = st.outlineFeather->row(y, [&](int64_t oy, float* raw) {
    st.outline->row(oy, raw + reach);
    std::fill(raw, raw + reach, raw[reach]);
    std::fill(raw + reach + width, raw + 2 * reach + width, raw[reach + width - 1]);
  });
  std::copy(blurred, blurred + width, coverage_.begin());
  return coverage_.data();
}

void BandRenderer::maskRow(const LayerRecord& record, int64_t y, int64_t x0, int64_t x1, float* out,
                           LayerState* via) {
  LayerState& st = via ? *via : state(record);
  const int64_t n = x1 - x0;
  std::fill(out, out + n, 1.0f);
  const LayerMask* masks[2] = {&record.mask, &record.vectorMask};
  for (int k = 0; k < 2; ++k) {
    const LayerMask& m = *masks[k];
    if (!maskApplies(m)) continue;
    LayerState::Mask& sm = st.masks[k];
    const float outside = m.defaultColor / 255.0f;
    const float density = m.density / 255.0f;
    const auto apply = [&](int64_t i, float v) { out[i] *= 1 - density * (1 - clampUnit(v)); };
    if (k == 1 && record.hasVectorMask && !record.vectorMaskDisabled && record.vectorPath.drawable()) {
      // Beside a pixel mask, channel -2 may hold the pixel mask already
      // cut by the outline (mask-density-layervectormask.psd); the editor
      // draws the vector mask from its outline.
      const float* coverage = outlineRow(record, st, y);
      for (int64_t i = 0; i < n; ++i) apply(i, coverage[x0 + i]);
      continue;
    }
    const int64_t width = canvas_.width;
    if (featherDrawn(m) && width > 0) {
      if (!sm.feather) sm.feather = std::make_unique<FeatherBlur>(m.feather, width);
      const int64_t reach = sm.feather->reach();
      const float* blurred = sm.feather->row(y, [&](int64_t my, float* raw) {
        // The mask over columns [-reach, width + reach), its default
        // colour outside its rect.
        const auto count = static_cast<size_t>(width + 2 * reach);
        std::fill(raw, raw + count, outside);
        if (!sm.rows || my < m.rect.top || my >= m.rect.bottom) return;
        sm.rows->read(static_cast<uint32_t>(my - m.rect.top), st.row.data());
        const int64_t from = std::max<int64_t>(-reach, m.rect.left), to = std::min<int64_t>(width + reach, m.rect.right);
        if (to > from)
          toFloats(st.row.data(), static_cast<size_t>(from - m.rect.left), static_cast<size_t>(to - from), canvas_.depth,
                   raw + (from + reach), 1);
      });
      for (int64_t i = 0; i < n; ++i) apply(i, blurred[x0 + i]);
      continue;
    }
    if (!sm.rows || y < m.rect.top || y >= m.rect.bottom) {
      for (int64_t i = 0; i < n; ++i) apply(i, outside);
      continue;
    }
    if (sm.cacheY != y) {
      sm.cache.assign(static_cast<size_t>(width), outside);
      sm.rows->read(static_cast<uint32_t>(y - m.rect.top), st.row.data());
      const int64_t from = std::max<int64_t>(0, m.rect.left), to = std::min<int64_t>(width, m.rect.right);
      if (to > from)
        toFloats(st.row.data(), static_cast<size_t>(from - m.rect.left), static_cast<size_t>(to - from), canvas_.depth,
                 sm.cache.data() + from, 1);
      sm.cacheY = y;
    }
    for (int64_t i = 0; i < n; ++i) apply(i, sm.cache[static_cast<size_t>(x0 + i)]);
  }
  if (drawsOwnVectorMask(record)) {
    const float* coverage = outlineRow(record, st, y);
    for (int64_t i = 0; i < n; ++i) out[i] *= coverage[x0 + i];
  }
}

void BandRenderer::layerRow(const LayerRecord& record, int64_t y, int64_t x0, int64_t x1, float* out) {
  LayerState& st = state(record);
  const unsigned colors = canvas_.target.colors;
  const size_t n = static_cast<size_t>(x1 - x0);
  const auto ly = static_cast<uint32_t>(y - record.rect.top);
  const auto first = static_cast<size_t>(x0 - record.rect.left);
  for (unsigned c = 0; c < colors; ++c) {
    if (st.colors[c]) {
      st.colors[c]->read(ly, st.row.data());
      toFloats(st.row.data(), first, n, canvas_.depth, out + c, stride_);
    } else {
      for (size_t i = 0; i < n; ++i) out[i * stride_ + c] = 0;
    }
  }
  float* alpha = out + colors;
  if (st.alpha) {
    st.alpha->read(ly, st.row.data());
    toFloats(st.row.data(), first, n, canvas_.depth, alpha, stride_);
    for (size_t i = 0; i < n; ++i) alpha[i * stride_] = clampUnit(alpha[i * stride_]);
  } else {
    for (size_t i = 0; i < n; ++i) alpha[i * stride_] = 1;
  }
  if (maskApplies(record)) {
    maskRow(record, y, x0, x1, maskScratch_.data());
    for (size_t i = 0; i < n; ++i) alpha[i * stride_] *= maskScratch_[i];
  }
}

void BandRenderer::shapeRow(const LayerRecord& r, int64_t y, int64_t x0, int64_t x1, float* out) {
  std::fill(out, out + (x1 - x0), 0.0f);
  LayerState& main = state(r);
  if (!main.ahead) {
    main.ahead = std::make_unique<LayerState>();
    open(*main.ahead, r);
  }
  LayerState& st = *main.ahead;
  const int64_t width = canvas_.width;
  if (r.rect.empty()) {
    if (y < 0 || y >= canvas_.height || !isDrawnFill(r)) return;
    shapeScratch_.resize(size_t{canvas_.width} * stride_);
    fillRow(r, y, shapeScratch_.data(), &st);
    for (int64_t x = std::max<int64_t>(x0, 0); x < std::min(x1, width); ++x)
      out[x - x0] = shapeScratch_[static_cast<size_t>(x) * stride_ + canvas_.target.colors];
    return;
  }
  if (y < r.rect.top || y >= r.rect.bottom) return;
  const int64_t c0 = std::max<int64_t>(x0, r.rect.left), c1 = std::min<int64_t>(x1, r.rect.right);
  if (c0 >= c1) return;
  float* a = out + (c0 - x0);
  const auto n = static_cast<size_t>(c1 - c0);
  if (st.alpha) {
    st.alpha->read(static_cast<uint32_t>(y - r.rect.top), st.row.data());
    toFloats(st.row.data(), static_cast<size_t>(c0 - r.rect.left), n, canvas_.depth, a, 1);
    for (size_t i = 0; i < n; ++i) a[i] = clampUnit(a[i]);
  } else {
    std::fill(a, a + n, 1.0f);
  }
  if (maskApplies(r) && width > 0) {
    // Masks are read over the canvas; columns beyond it take the nearest
    // edge's value.
    shapeScratch_.resize(size_t{canvas_.width});
    maskRow(r, y, 0, width, shapeScratch_.data(), &st);
    for (int64_t x = c0; x < c1; ++x) a[x - c0] *= shapeScratch_[static_cast<size_t>(std::clamp<int64_t>(x, 0, width - 1))];
  }
}

void BandRenderer::renderList(const std::vector<LayerNode>& nodes, float* dst) {
  for (size_t i = 0; i < nodes.size();) {
    size_t j = i + 1;
    while (j < nodes.size() && nodes[j].record && nodes[j].record->clipped) ++j;
    if (j == i + 1 && inGroup_ && nodes[i].record && nodes[i].record->visible && !nodes[i].group &&
        drawsKnockout(*nodes[i].record)) {
      renderKnockout(*nodes[i].record, dst);
    } else if (j == i + 1) {
      renderNode(nodes[i], dst);
    } else if (nodes[i].record && nodes[i].record->visible) {
      // A group as clipping base keeps its own way of blending (pass-through
      // children reach the backdrop) unless it clips like a layer (see
      // actsAsIsolated); a layer base clips in isolation.
      if (nodes[i].group && !actsAsIsolated(nodes[i])) {
        renderClipGroupInline(nodes[i], &nodes[i + 1], j - i - 1, dst);
      } else if (isAdjustmentBase(*nodes[i].record)) {
        renderClipAdjustment(nodes[i], &nodes[i + 1], j - i - 1, dst);
      } else {
        renderClipGroup(nodes[i], &nodes[i + 1], j - i - 1, dst);
      }
    }
    i = j;
  }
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
  if (drawsEffects(r)) {
    // The layer and its effects render as a clipping group of their own.
    renderClipGroup(node, nullptr, 0, dst);
    return;
  }
  if (drawsSoftFill(r)) {
    renderFill(r, dst);
    return;
  }
  if (r.rect.empty()) {
    if (r.adjustment.kind == Adjustment::Kind::SolidColor || r.adjustment.kind == Adjustment::Kind::GradientFill) {
      if (isDrawnFill(r)) renderFill(r, dst);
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
  for (int64_t y = top; y < bottom; ++y) {
    float* row = rowScratch_.data();
    layerRow(r, y, x0, x1, row);
    if (alphaScale < 1)
      for (size_t i = 0; i < n; ++i) row[i * stride_ + colors] *= alphaScale;
    float* target = dst + ((static_cast<size_t>(y - y0_) * canvas_.width) + static_cast<size_t>(x0)) * stride_;
    blendPixels(mode, target, row, n, canvas_.target, x0, y, alphaScale);
  }
}

bool BandRenderer::isDrawnFill(const LayerRecord& r) {
  // A shape's outline is its vector mask; without one that can be drawn
  // the fill would cover the canvas, so it is left out (and reported).
  const auto kind = r.adjustment.kind;
  return r.rect.empty() && (kind == Adjustment::Kind::SolidColor || kind == Adjustment::Kind::GradientFill) &&
         (!r.hasVectorMask || r.vectorMaskDisabled || r.vectorPath.drawable());
}

void BandRenderer::fillRow(const LayerRecord& r, int64_t y, float* out, LayerState* via) {
  const unsigned colors = canvas_.target.colors;
  const size_t width = canvas_.width;
  const bool gradient = r.adjustment.kind == Adjustment::Kind::GradientFill;
  const auto color = gradient ? std::array<float, 8>{} : fillColor(r.adjustment, canvas_.mode, canvas_.depth);
  const bool masked = maskApplies(r);
  LayerState& st = via ? *via : state(r);
  const bool outlined = r.hasVectorMask && !r.vectorMaskDisabled && r.vectorPath.drawable();
  if (gradient && !st.gradient)
    st.gradient = std::make_unique<GradientGeometry>(r.adjustment, gradientBox(r, canvas_.width, canvas_.height));
  if (masked) maskRow(r, y, 0, canvas_.width, maskScratch_.data(), &st);
  if (outlined) {
    outlineRow(r, st, y);
    if (r.vectorDensity < 255)
      for (auto& c : coverage_) c = 1 - (r.vectorDensity / 255.0f) * (1 - c);
  }
  for (size_t i = 0; i < width; ++i) {
    float opacity = 1;
    if (gradient) {
      float stop[8];
      const double t = st.gradient->position(double(i), double(y));
      gradientColor(r.adjustment, t, canvas_.mode, canvas_.depth, stop, opacity);
      for (unsigned c = 0; c < colors; ++c) out[i * stride_ + c] = stop[c];
    } else {
      for (unsigned c = 0; c < colors; ++c) out[i * stride_ + c] = color[c];
    }
    out[i * stride_ + colors] = opacity * (masked ? maskScratch_[i] : 1.0f) * (outlined ? coverage_[i] : 1.0f);
  }
}

bool BandRenderer::drawsSoftFill(const LayerRecord& r) {
  const auto kind = r.adjustment.kind;
  return r.isAdjustment && !r.rect.empty() && (kind == Adjustment::Kind::SolidColor || kind == Adjustment::Kind::GradientFill) &&
         r.hasVectorMask && !r.vectorMaskDisabled && r.vectorPath.drawable() && !r.isGroupEnd() &&
         (r.vectorDensity < 255 || (r.vectorFeather > 0 && !r.vectorFeatherOversized));
}

void BandRenderer::renderFill(const LayerRecord& r, float* dst) {
  // A fill layer covers the canvas with its colour, shaped by its masks.
  const unsigned colors = canvas_.target.colors;
  const float scale = (r.opacity / 255.0f) * (r.fillOpacity / 255.0f);
  const size_t width = canvas_.width;
  for (uint32_t y = y0_; y < y1_; ++y) {
    float* row = rowScratch_.data();
    fillRow(r, y, row);
    for (size_t i = 0; i < width; ++i) row[i * stride_ + colors] *= scale;
    blendPixels(r.blendMode, dst + size_t{y - y0_} * width * stride_, row, width, canvas_.target, 0, y, scale);
  }
}

void BandRenderer::renderAdjustment(const LayerRecord& r, float* dst) {
  // An adjustment changes the colours below it, where its mask and opacity
  // let it, through its blend mode; it never changes their alpha.
  const unsigned colors = canvas_.target.colors;
  const float scale = (r.opacity / 255.0f) * (r.fillOpacity / 255.0f);
  const size_t width = canvas_.width;
  const bool masked = maskApplies(r);
  float below[9], adjusted[9];
  for (uint32_t y = y0_; y < y1_; ++y) {
    if (masked) maskRow(r, y, 0, canvas_.width, maskScratch_.data());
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
  const bool masked = maskOwner && maskApplies(*maskOwner);
  if (mode == BlendMode::PassThrough) mode = BlendMode::Normal;
  for (uint32_t y = y0_; y < y1_; ++y) {
    float* s = src + size_t{y - y0_} * width * stride_;
    if (masked) maskRow(*maskOwner, y, 0, canvas_.width, maskScratch_.data());
    for (size_t i = 0; i < width; ++i) s[i * stride_ + colors] *= scale * (masked ? maskScratch_[i] : 1.0f);
    blendPixels(mode, dst + size_t{y - y0_} * width * stride_, s, width, canvas_.target, 0, y, scale);
  }
}

void BandRenderer::renderGroupIsolated(const LayerNode& group, float* dst, BlendMode mode) {
  Buffer content = acquire();
  renderChildren(group, content.data(), nullptr);
  blendBand(dst, content.data(), mode, group.record->opacity / 255.0f, group.record);
  release(std::move(content));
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
      std::copy(before.begin() + static_cast<std::ptrdiff_t>(p), before.begin() + static_cast<std::ptrdiff_t>(p + stride_),
                dst + p);
    }
  }
  release(std::move(before));
}

void BandRenderer::renderGroupPassThrough(const LayerNode& group, float* dst) {
  const LayerRecord& r = *group.record;
  const bool masked = maskApplies(r);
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
    for (uint32_t y = y0_; y < y1_; ++y) maskRow(r, y, 0, canvas_.width, fade.data() + size_t{y - y0_} * canvas_.width);
  }
  mixBand(dst, before.data(), dst, masked ? fade.data() : nullptr, (r.opacity / 255.0f) * (r.fillOpacity / 255.0f));
  release(std::move(before));
}

void BandRenderer::renderClipGroupInline(const LayerNode& base, const LayerNode* clips, size_t clipCount,
                                         float* dst) {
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
    const bool masked = maskApplies(br);
    const float opacity = br.opacity / 255.0f;
    for (uint32_t y = y0_; y < y1_; ++y) {
      if (masked) maskRow(br, y, 0, canvas_.width, maskScratch_.data());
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
  // The clipped layers' own coverage, alone.
  Buffer alone = acquire();
  for (size_t i = 0; i < clipCount; ++i) renderNode(clips[i], alone.data());
  Buffer clipped = acquire();
  std::copy(dst, dst + clipped.size(), clipped.begin());
  for (size_t p = 0; p < shape.size(); ++p)
    if (shape[p] > 0) clipped[p * stride_ + colors] = 1;
  for (size_t i = 0; i < clipCount; ++i) renderNode(clips[i], clipped.data());
  mixBand(clipped.data(), before.data(), clipped.data(), shape.data(), 1.0f);
  std::vector<float> coverage(shape.size());
  for (size_t p = 0; p < shape.size(); ++p) coverage[p] = alone[p * stride_ + colors];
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
  const bool effects = !base.group && drawsEffects(br);
  if (effects) drawEffectsBelow(br, dst, br.opacity / 255.0f);
  if (base.group) {
    mode = br.effectiveBlendMode();
    renderChildren(base, inner.data(), nullptr);
    const bool masked = maskApplies(br);
    for (uint32_t y = y0_; y < y1_; ++y) {
      if (masked) maskRow(br, y, 0, canvas_.width, maskScratch_.data());
      for (size_t i = 0; i < width; ++i) {
        const size_t p = size_t{y - y0_} * width + i;
        float& a = inner[p * stride_ + colors];
        shape[p] = a * (masked ? maskScratch_[i] : 1.0f);
        a = shape[p] > 0 ? 1.0f : 0.0f;
      }
    }
  } else if (!br.rect.empty() || isDrawnFill(br)) {
    const bool fillLayer = br.rect.empty();
    const int64_t top = fillLayer ? y0_ : std::max<int64_t>(y0_, br.rect.top);
    const int64_t bottom = fillLayer ? y1_ : std::min<int64_t>(y1_, br.rect.bottom);
    const int64_t x0 = fillLayer ? 0 : std::max<int64_t>(0, br.rect.left);
    const int64_t x1 = fillLayer ? canvas_.width : std::min<int64_t>(canvas_.width, br.rect.right);
    const float fill = br.fillOpacity / 255.0f;
    for (int64_t y = top; y < bottom && x0 < x1; ++y) {
      float* row = rowScratch_.data();
      if (fillLayer) {
        fillRow(br, y, row);
      } else {
        layerRow(br, y, x0, x1, row);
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
  if (effects && br.interiorAsGroup) applyInteriorEffects(br, inner.data(), shape.data());
  for (size_t i = 0; i < clipCount; ++i) renderNode(clips[i], inner.data());
  if (effects && !br.interiorAsGroup) applyInteriorEffects(br, inner.data(), shape.data());
  for (size_t p = 0; p < shape.size(); ++p) inner[p * stride_ + colors] *= shape[p];
  if (effects) joinStrokes(br, inner.data());
  if (effects) applyBevels(br, inner.data(), shape.data());
  blendBand(dst, inner.data(), mode, br.opacity / 255.0f, nullptr);
  if (effects) drawStrokesAbove(br, dst, br.opacity / 255.0f);
  if (effects) drawBevelsOutside(br, dst, br.opacity / 255.0f);
  release(std::move(inner));
}

}  // namespace engine
