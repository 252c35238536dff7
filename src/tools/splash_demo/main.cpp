// Shows the splash window for its four seconds, with the picture from the
// Splash folder beside this executable, then prints what the check box left
// in the (in-memory) settings.
#include "platform/failure.h"
#include "platform/posix/posix_file_system.h"
#include "platform/qt/core/qt_event_pump.h"
#include "platform/qt/core/system_clock.h"
#include "platform/qt/gui/qt_desktop.h"
#include "platform/qt/widgets/qt_splash_view.h"
#include "platform/services.h"
#include "splash/splash.h"

#include <QApplication>
#include <QHash>
#include <cstdio>

namespace {

// Keeps settings only in a hash for the life of the process, so the demo writes nothing to stored
// settings.
class MemorySettings final : public platform::SettingsBackend {
 public:
  std::optional<QString> value(const QString& application, const QString& section, const QString& key) override {
    // Application, section and key are joined with '/' into one hash key, and a missing key yields
    // nullopt.
    const auto it = values_.constFind(application + u'/' + section + u'/' + key);
    if (it == values_.cend()) return std::nullopt;
    return *it;
  }
  void setValue(const QString& application, const QString& section, const QString& key, const QString& value) override {
    // Inserting an existing key replaces its value.
    values_.insert(application + u'/' + section + u'/' + key, value);
  }

 private:
  QHash<QString, QString> values_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  platform::PosixFileSystem fileSystem;
  platform::QtDesktop desktop;
  platform::SystemClock clock;
  platform::QtEventPump pump;
  MemorySettings settings;
  // Each service points at an object on this stack, so all of them must outlive splash.
  platform::Services services;
  services.fileSystem = &fileSystem;
  services.desktop = &desktop;
  services.clock = &clock;
  services.pump = &pump;
  services.settings = &settings;

  platform::QtSplashView view;
  splash::Splash splash(view, services);
  try {
    // Only platform::Failure is caught; it is reported with exit status 1.
    splash.splashShow();
  } catch (const platform::Failure& failure) {
    std::fprintf(stderr, "splash: %s\n", failure.what());
    return 1;
  }
  // Runs only after splashShow returns. The placeholder is printed when nothing was stored under
  // that key.
  const QString showAgain =
      settings.value(QStringLiteral("Varnholt"), QStringLiteral("Tessavane"), QStringLiteral("ShowAgain"))
          .value_or(QStringLiteral("(not written)"));
  std::printf("ShowAgain: %s\n", qPrintable(showAgain));
  return 0;
}
