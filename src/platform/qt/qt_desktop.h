#pragma once
// Forwarding header: bench/walk still includes this old path for QtDesktop
// and QtEventPump. Remove once it includes "platform/qt/gui/qt_desktop.h"
// and "platform/qt/core/qt_event_pump.h".
#include "platform/qt/core/qt_event_pump.h"
#include "platform/qt/gui/qt_desktop.h"
