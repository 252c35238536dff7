#include "engine/psd/vector_path.h"

#include "engine/io/byte_cursor.h"

namespace engine {
namespace {

constexpr int kCurveSteps = 24;  // line segments per Bezier segment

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
    const bool straight =
        a.after.x == a.anchor.x && a.after.y == a.anchor.y && b.before.x == b.anchor.x && b.before.y == b.anchor.y;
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
      default: break;
    }
  }
  finish();
  return path;
}

}  // namespace engine
