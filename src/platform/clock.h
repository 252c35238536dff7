#pragma once
// Time and chance, injectable so that tests control them.
namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since midnight, wrapping from 86400 to 0.
  virtual double secondsSinceMidnight() = 0;
};

class Random {
 public:
  virtual ~Random() = default;
  virtual void seed(double seed) = 0;
  // A number in [0, 1).
  virtual double next() = 0;
};

class EventPump {
 public:
  virtual ~EventPump() = default;
  // Lets pending window events through once.
  virtual void processEvents() = 0;
};

}  // namespace platform
