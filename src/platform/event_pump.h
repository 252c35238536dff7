#pragma once
// Letting the window's pending events through during a long operation,
// injectable so that tests count and script it.
namespace platform {

class EventPump {
 public:
  virtual ~EventPump() = default;
  // Lets pending window events through once.
  virtual void processEvents() = 0;
};

}  // namespace platform
