#include "engine/psd/natural_spline.h"

#include <cstddef>

namespace engine {

NaturalSpline::NaturalSpline(std::vector<std::pair<double, double>> points)
    : points_(std::move(points)), second_(points_.size(), 0.0) {
  const auto& p = points_;
  const size_t n = p.size();
  std::vector<double> u(n, 0.0);
  // Tridiagonal solve for the second derivatives, both ends held at zero.
  for (size_t i = 1; i + 1 < n; ++i) {
    const double sig = (p[i].first - p[i - 1].first) / (p[i + 1].first - p[i - 1].first);
    const double q = sig * second_[i - 1] + 2;
    second_[i] = (sig - 1) / q;
    const double d = (p[i + 1].second - p[i].second) / (p[i + 1].first - p[i].first) -
                     (p[i].second - p[i - 1].second) / (p[i].first - p[i - 1].first);
    u[i] = (6 * d / (p[i + 1].first - p[i - 1].first) - sig * u[i - 1]) / q;
  }
  if (n > 0) second_[n - 1] = 0;
  for (size_t k = n > 0 ? n - 1 : 0; k-- > 0;) second_[k] = second_[k] * second_[k + 1] + u[k];
}

double NaturalSpline::operator()(double x) const {
  const auto& p = points_;
  if (x <= p.front().first) return p.front().second;
  if (x >= p.back().first) return p.back().second;
  size_t s = 0;
  while (s + 2 < p.size() && x > p[s + 1].first) ++s;
  const double h = p[s + 1].first - p[s].first;
  const double a = (p[s + 1].first - x) / h, b = (x - p[s].first) / h;
  return a * p[s].second + b * p[s + 1].second +
         ((a * a * a - a) * second_[s] + (b * b * b - b) * second_[s + 1]) * h * h / 6;
}

}  // namespace engine
