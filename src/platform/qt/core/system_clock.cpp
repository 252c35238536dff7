/*
 * Reads the time of day from the system clock through Qt.
 */
#include "platform/qt/core/system_clock.h"

#include <QTime>

namespace platform {

// The count of milliseconds since midnight is divided by 1000.0, so 12:00:00.500 gives 43200.5.
double SystemClock::secondsSinceMidnight() { return QTime::currentTime().msecsSinceStartOfDay() / 1000.0; }

}  // namespace platform
