/*
 * Scripts the random source for tests: next() returns queued values in order, then 0.5 once the
 * queue is empty, and seed() records each seed it is passed.
 */
#pragma once
// Chance that tests script.
#include "platform/random.h"

#include <deque>
#include <vector>

namespace fakes {

class FakeRandom final : public platform::Random {
 public:
  void seed(double s) override { seeds.push_back(s); }
  double next() override {
    if (values.empty()) return 0.5;
    const double v = values.front();
    values.pop_front();
    return v;
  }
  std::deque<double> values;
  std::vector<double> seeds;
};

}  // namespace fakes
