#pragma once
// An event pump that counts its calls and can run a test's code at each.
#include "platform/event_pump.h"

#include <functional>

namespace fakes {

class FakeEventPump final : public platform::EventPump {
 public:
  void processEvents() override {
    ++count;
    if (onPump) onPump();
  }
  int count = 0;
  std::function<void()> onPump;
};

}  // namespace fakes
