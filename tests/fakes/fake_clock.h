#pragma once
// A clock that tests set and advance.
#include "platform/clock.h"

namespace fakes {

class FakeClock final : public platform::Clock {
 public:
  // Each read advances the clock by step seconds, wrapping at midnight.
  double secondsSinceMidnight() override {
    const double now = time;
    time += step;
    if (time >= 86400.0) time -= 86400.0;
    ++reads;
    return now;
  }
  double time = 43200.0;
  double step = 0.0;
  int reads = 0;
};

}  // namespace fakes
