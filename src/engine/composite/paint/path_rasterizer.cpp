#include "engine/composite/paint/path_rasterizer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {
namespace {

constexpr int kSubScanlines = 5;  // vertical samples per pixel row

}  // namespace

PathRasterizer::PathRasterizer(const VectorPath& path, uint32_t width, uint32_t height)
    : width_(width), invert_(path.invert), wholeCanvas_(!path.hasSubpaths) {
  for (size_t k = 0; k < path.polygons.size(); ++k) {
    const auto op = k < path.operations.size() ? path.operations[k] : VectorPath::Operation::Combine;
    if (operations_.empty() || op != VectorPath::Operation::Continue) operations_.push_back(op);
    const size_t shape = operations_.size() - 1;
    const auto& polygon = path.polygons[k];
    for (size_t i = 0; i < polygon.size(); ++i) {
      const auto& a = polygon[i];
      const auto& b = polygon[(i + 1) % polygon.size()];
      const double ax = a.x * width, ay = a.y * height, bx = b.x * width, by = b.y * height;
      if (ay == by) continue;
      if (ay < by) {
        edges_.push_back({ax, ay, bx, by, shape});
      } else {
        edges_.push_back({bx, by, ax, ay, shape});
      }
    }
  }
}

namespace {

using Spans = std::vector<std::pair<double, double>>;  // sorted, disjoint [from, to)

// Joins two span lists by a shape operation.
Spans join(const Spans& a, const Spans& b, VectorPath::Operation op) {
  std::vector<double> cuts;
  for (const auto& s : a) cuts.push_back(s.first), cuts.push_back(s.second);
  for (const auto& s : b) cuts.push_back(s.first), cuts.push_back(s.second);
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  Spans out;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    const double mid = (cuts[i] + cuts[i + 1]) / 2;
    while (ia < a.size() && a[ia].second <= mid) ++ia;
    while (ib < b.size() && b[ib].second <= mid) ++ib;
    const bool inA = ia < a.size() && a[ia].first <= mid, inB = ib < b.size() && b[ib].first <= mid;
    bool in = false;
    switch (op) {
      case VectorPath::Operation::Exclude: in = inA != inB; break;
      case VectorPath::Operation::Subtract: in = inA && !inB; break;
      case VectorPath::Operation::Intersect: in = inA && inB; break;
      default: in = inA || inB; break;
    }
    if (!in) continue;
    if (!out.empty() && out.back().second == cuts[i]) {
      out.back().second = cuts[i + 1];
    } else {
      out.emplace_back(cuts[i], cuts[i + 1]);
    }
  }
  return out;
}

}  // namespace

void PathRasterizer::row(int64_t y, float* out) const {
  if (wholeCanvas_) {
    std::fill(out, out + width_, invert_ ? 0.0f : 1.0f);
    return;
  }
  std::fill(out, out + width_, 0.0f);
  std::vector<std::vector<double>> crossings(operations_.size());
  for (int k = 0; k < kSubScanlines; ++k) {
    const double sy = double(y) + (k + 0.5) / kSubScanlines;
    for (auto& c : crossings) c.clear();
    for (const Edge& e : edges_) {
      if (sy < e.y0 || sy >= e.y1) continue;
      crossings[e.shape].push_back(e.x0 + (sy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0));
    }
    Spans covered;
    for (size_t s = 0; s < crossings.size(); ++s) {
      // Even-odd within a shape: between the first and second crossing,
      // the third and fourth, ...
      auto& c = crossings[s];
      std::sort(c.begin(), c.end());
      Spans shape;
      for (size_t i = 0; i + 1 < c.size(); i += 2)
        if (c[i + 1] > c[i]) shape.emplace_back(c[i], c[i + 1]);
      if (s == 0) {
        // A first shape that subtracts takes its hole out of everything.
        covered = operations_[0] == VectorPath::Operation::Subtract
                      ? join(Spans{{0.0, double(width_)}}, shape, VectorPath::Operation::Subtract)
                      : shape;
      } else {
        covered = join(covered, shape, operations_[s]);
      }
    }
    for (const auto& [from, to] : covered) {
      const double xa = std::max(0.0, from), xb = std::min<double>(width_, to);
      if (xb <= xa) continue;
      const auto first = static_cast<int64_t>(std::floor(xa)), last = static_cast<int64_t>(std::ceil(xb));
      for (int64_t px = first; px < last && px < int64_t{width_}; ++px) {
        const double overlap = std::min(xb, double(px + 1)) - std::max(xa, double(px));
        if (overlap > 0) out[px] += static_cast<float>(overlap / kSubScanlines);
      }
    }
  }
  for (uint32_t x = 0; x < width_; ++x) {
    const float v = std::min(1.0f, out[x]);
    out[x] = invert_ ? 1 - v : v;
  }
}

}  // namespace engine
