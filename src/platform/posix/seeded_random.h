#pragma once
// Chance from the C++ standard library's generator.
#include "platform/random.h"

#include <random>

namespace platform {

// A seedable generator: the same seed gives the same numbers.
class SeededRandom final : public Random {
 public:
  void seed(double seed) override;
  double next() override;

 private:
  std::mt19937_64 engine_{std::random_device{}()};
};

}  // namespace platform
