/*
 * Passes pending events through Qt's event loop on request.
 */
#include "platform/qt/core/qt_event_pump.h"

#include <QCoreApplication>

namespace platform {

void QtEventPump::processEvents() { QCoreApplication::processEvents(); }

}  // namespace platform
