#pragma once
// The time of day from the system clock, through Qt.
#include "platform/clock.h"

namespace platform {

class SystemClock final : public Clock {
 public:
  double secondsSinceMidnight() override;
};

}  // namespace platform
