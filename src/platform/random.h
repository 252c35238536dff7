#pragma once
// Chance, injectable so that tests control it.
namespace platform {

class Random {
 public:
  virtual ~Random() = default;
  virtual void seed(double seed) = 0;
  // A number in [0, 1).
  virtual double next() = 0;
};

}  // namespace platform
