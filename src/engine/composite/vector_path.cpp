#include "engine/composite/vector_path.h"

#include <algorithm>
#include <cmath>

#include "engine/io/byte_cursor.h"

namespace engine {
namespace {

constexpr int kCurveSteps = 24;    // line segments per Bezier segment
constexpr int kSubScanlines = 5;   // vertical samples per pixel row

double fixedPoint(ByteCursor& c) { return c.i32() / 16777216.0; }

struct Knot {
  VectorPath::Point before, anchor, after;
};

// An open subpath is filled as if closed by a straight line from its last
// anchor back to its first.
void flatten(const std::vector<Knot>& knots, bool closed, std::vector<VectorPath::Point>& out) {
  const size_t n = knots.size();
  if (!closed) out.push_back(knots.back().anchor);
  for (size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
    const Knot& a = knots[i];
    const Knot& b = knots[(i + 1) % n];
    const bool straight = a.after.x == a.anchor.x && a.after.y == a.anchor.y && b.before.x == b.anchor.x &&
                          b.before.y == b.anchor.y;
    const int steps = straight ? 1 : kCurveSteps;
    for (int s = 0; s < steps; ++s) {
      const double t = double(s) / steps, u = 1 - t;
      const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
      out.push_back({w0 * a.anchor.x + w1 * a.after.x + w2 * b.before.x + w3 * b.anchor.x,
                     w0 * a.anchor.y + w1 * a.after.y + w2 * b.before.y + w3 * b.anchor.y});
    }
  }
}

}  // namespace

VectorPath readVectorPath(ByteCursor c) {
  VectorPath path;
  if (c.remaining() < 8) return path;
  c.u32();  // version
  const uint32_t flags = c.u32();
  path.invert = flags & 1;
  path.disabled = flags & 4;
  std::vector<Knot> knots;
  size_t expected = 0;
  bool closed = true;
  auto operation = VectorPath::Operation::Combine;
  const auto finish = [&] {
    if (knots.size() >= 2) {
      std::vector<VectorPath::Point> polygon;
      flatten(knots, closed, polygon);
      path.polygons.push_back(std::move(polygon));
      path.operations.push_back(operation);
    }
    knots.clear();
  };
  while (c.remaining() >= 26) {
    ByteCursor record = c.sub(26, "vector mask record");
    const uint16_t selector = record.u16();
    switch (selector) {
      case 0:
      case 3:
        finish();
        path.hasSubpaths = true;
        closed = selector == 0;
        expected = record.u16();
        switch (record.u16()) {
          case 0: operation = VectorPath::Operation::Exclude; break;
          case 2: operation = VectorPath::Operation::Subtract; break;
          case 3: operation = VectorPath::Operation::Intersect; break;
          case 0xFFFF: operation = VectorPath::Operation::Continue; break;
          default: operation = VectorPath::Operation::Combine; break;
        }
        break;
      case 1:
      case 2:
      case 4:
      case 5: {
        if (knots.size() >= expected) break;  // more knots than announced: ignored
        Knot k;
        k.before.y = fixedPoint(record);
        k.before.x = fixedPoint(record);
        k.anchor.y = fixedPoint(record);
        k.anchor.x = fixedPoint(record);
        k.after.y = fixedPoint(record);
        k.after.x = fixedPoint(record);
        knots.push_back(k);
        break;
      }
      default:
        break;
    }
  }
  finish();
  return path;
}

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
