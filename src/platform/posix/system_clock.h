#pragma once
// Forwarding header: bench/walk still includes this old path. Remove once it
// includes "platform/qt/core/system_clock.h".
#include "platform/qt/core/system_clock.h"
