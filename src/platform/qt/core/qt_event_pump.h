#pragma once
// Letting pending events through with Qt's event loop.
#include "platform/event_pump.h"

namespace platform {

class QtEventPump final : public EventPump {
 public:
  void processEvents() override;
};

}  // namespace platform
