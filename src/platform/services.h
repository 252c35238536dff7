/*
 * Bundles what the logic uses of the outside world into one struct of raw pointers, each null by
 * default; pathStyle alone is a value, defaulting to nativePathStyle().
 */
#pragma once
// Everything the logic reaches of the outside world, handed in at start-up.
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/event_pump.h"
#include "platform/file_system.h"
#include "platform/main_view.h"
#include "platform/path_style.h"
#include "platform/random.h"
#include "platform/settings_backend.h"

namespace platform {

// Declared only, so Services can hold a pointer to it without its definition.
class AutomationHost;

struct Services {
  MainView* view = nullptr;
  Dialogs* dialogs = nullptr;
  SettingsBackend* settings = nullptr;
  FileSystem* fileSystem = nullptr;
  Desktop* desktop = nullptr;
  Clock* clock = nullptr;
  Random* random = nullptr;
  EventPump* pump = nullptr;
  AutomationHost* automation = nullptr;
  PathStyle pathStyle = nativePathStyle();
};

}  // namespace platform
