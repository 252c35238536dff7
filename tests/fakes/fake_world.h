#pragma once
// The remaining small fakes and one bundle that wires every fake into
// platform::Services.
#include "fakes/fake_dialogs.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_main_view.h"
#include "fakes/fake_settings.h"
#include "platform/services.h"

#include <QStringList>
#include <deque>
#include <functional>

namespace fakes {

class FakeDesktop final : public platform::Desktop {
 public:
  bool openUrl(const QString& address) override {
    openedUrls.append(address);
    return true;
  }
  bool openFolder(const QString& path) override {
    openedFolders.append(path);
    return true;
  }
  QString desktopFolder() override { return desktop; }
  QString programFolder() override { return program; }

  QStringList openedUrls;
  QStringList openedFolders;
  QString desktop = QStringLiteral("C:\\Users\\ann\\Desktop");
  QString program = QStringLiteral("C:\\Program Files\\Tessavane");
};

class FakeClock final : public platform::Clock {
 public:
  // Each read advances the clock by step seconds, wrapping at midnight.
  double secondsSinceMidnight() override {
    const double now = time;
    time += step;
    if (time >= 86400.0) time -= 86400.0;
    ++reads;
    return now;
  }
  double time = 43200.0;
  double step = 0.0;
  int reads = 0;
};

class FakeRandom final : public platform::Random {
 public:
  void seed(double s) override { seeds.push_back(s); }
  double next() override {
    if (values.empty()) return 0.5;
    const double v = values.front();
    values.pop_front();
    return v;
  }
  std::deque<double> values;
  std::vector<double> seeds;
};

class FakeEventPump final : public platform::EventPump {
 public:
  void processEvents() override {
    ++count;
    if (onPump) onPump();
  }
  int count = 0;
  std::function<void()> onPump;
};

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
