#pragma once
// All the fakes of the platform, wired into one Services bundle.
#include "fakes/fake_clock.h"
#include "fakes/fake_desktop.h"
#include "fakes/fake_dialogs.h"
#include "fakes/fake_event_pump.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_main_view.h"
#include "fakes/fake_random.h"
#include "fakes/fake_settings.h"
#include "platform/services.h"

namespace fakes {

// Every fake, wired into one Services bundle. Windows-style paths by default,
// so tests can use the drive-letter paths the original Windows program saw.
struct FakeWorld {
  explicit FakeWorld(platform::PathStyle style = platform::PathStyle::Windows) : fileSystem(style) {
    services.view = &view;
    services.dialogs = &dialogs;
    services.settings = &settings;
    services.fileSystem = &fileSystem;
    services.desktop = &desktop;
    services.clock = &clock;
    services.random = &random;
    services.pump = &pump;
    services.pathStyle = style;
    if (style == platform::PathStyle::Posix) {
      desktop.desktop = QStringLiteral("/home/ann/Desktop");
      desktop.program = QStringLiteral("/opt/tessavane");
    }
  }

  FakeMainView view;
  FakeDialogs dialogs;
  FakeSettings settings;
  FakeFileSystem fileSystem;
  FakeDesktop desktop;
  FakeClock clock;
  FakeRandom random;
  FakeEventPump pump;
  platform::Services services;
};

}  // namespace fakes
