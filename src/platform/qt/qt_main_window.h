#pragma once
// Forwarding header: bench/walk still includes this old path. Remove once it
// includes "platform/qt/widgets/qt_main_window.h".
#include "platform/qt/widgets/qt_main_window.h"
