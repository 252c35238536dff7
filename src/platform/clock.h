#pragma once
// The time of day, injectable so that tests control it.
namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since midnight, wrapping from 86400 to 0.
  virtual double secondsSinceMidnight() = 0;
};

}  // namespace platform
