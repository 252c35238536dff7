// Tessavane: batch conversion of Photoshop documents to PNG files.
#include "app/command_line_files.h"
#include "app/main_window_controller.h"
#include "app/program_information.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/seeded_random.h"
#include "platform/qt/core/engine_server_host.h"
#include "platform/qt/core/ini_settings_backend.h"
#include "platform/qt/core/qt_event_pump.h"
#include "platform/qt/core/system_clock.h"
#include "platform/qt/gui/qt_desktop.h"
#include "platform/qt/widgets/qt_dialogs.h"
#include "platform/qt/widgets/qt_main_window.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// --help and --version are answered before the window system is reached, so
// they work on a machine without a display too.
QStringList programArguments(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  return arguments;
}

int printed(const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stdout);
  return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv) {
  switch (app::informationRequest(programArguments(argc, argv))) {
    case app::InformationRequest::Help: return printed(app::usageText());
    case app::InformationRequest::Version: return printed(app::versionText());
    case app::InformationRequest::None: break;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessavane"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/tessavane/icon.png")));

  platform::QtMainWindow window;
  platform::QtDialogs dialogs(&window);
  platform::IniSettingsBackend settings;
  platform::PosixFileSystem fileSystem;
  platform::QtDesktop desktop;
  platform::SystemClock clock;
  platform::SeededRandom random;
  platform::QtEventPump pump;
  // The conversion engine runs as its own process, started by a conversion
  // run; while it works the window keeps drawing but takes no input.
  platform::EngineServerHost automation({platform::locateEngineServer(), 120000, {}});

  platform::Services services;
  services.view = &window;
  services.dialogs = &dialogs;
  services.settings = &settings;
  services.fileSystem = &fileSystem;
  services.desktop = &desktop;
  services.clock = &clock;
  services.random = &random;
  services.pump = &pump;
  services.automation = &automation;

  app::MainWindowController controller(services);
  // Closing the window ends the program at once, also in the middle of a
  // long operation that is letting events through: every setting is already
  // on disk, so nothing is lost by not unwinding.
  controller.setOnClose([] {
    std::fflush(nullptr);
    std::_Exit(0);
  });
  controller.load();
  window.show();
  // Documents given by the file manager ("Open with") join the list once the
  // window is up, exactly as if they had been dropped onto it.
  const app::CommandLineFiles files = app::commandLineFiles(QApplication::arguments().mid(1), QDir::currentPath());
  for (const QString& problem : files.problems) std::fprintf(stderr, "tessavane: %s\n", qPrintable(problem));
  QTimer::singleShot(0, &window, [&controller, paths = files.paths] { controller.openFiles(paths); });
  return QApplication::exec();
}
