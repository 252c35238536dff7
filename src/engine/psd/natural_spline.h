#pragma once
// A natural cubic spline (second derivative zero at both ends) through a
// few points, the way the editor joins the points of a tone curve. Used for
// curves adjustments and the contrast part of the newer brightness/contrast.
#include <utility>
#include <vector>

namespace engine {

class NaturalSpline {
 public:
  // Points with x strictly ascending; at least two.
  explicit NaturalSpline(std::vector<std::pair<double, double>> points);

  // The curve at x; outside the points it keeps the end point's value.
  double operator()(double x) const;

 private:
  std::vector<std::pair<double, double>> points_;
  std::vector<double> second_;  // second derivative at each point
};

}  // namespace engine
