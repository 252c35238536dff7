#pragma once
// What every handler of the main window works with: the platform services,
// the settings store, the error report and the application title.
#include "platform/program_file.h"
#include "platform/services.h"
#include "shell/error_report.h"
#include "shell/settings_store.h"
#include "shell/trap.h"

#include <QString>

namespace shell {

struct AppContext {
  explicit AppContext(platform::Services& s) : services(s), settings(*s.settings), errorReport(*s.dialogs) {}

  platform::Services& services;
  SettingsStore settings;
  ErrorReport errorReport;
  // Caption of every message box that gives none of its own; set at start-up.
  QString applicationTitle;

  platform::MainView& view() { return *services.view; }
  platform::Dialogs& dialogs() { return *services.dialogs; }
  platform::FileSystem& fileSystem() { return *services.fileSystem; }
  platform::PathStyle pathStyle() const { return services.pathStyle; }
  QString programFolder() { return services.desktop->programFolder(); }
  // A file or folder beside the program, or in the installed tree's shared
  // data folder when it is not beside the program.
  QString programFile(const QString& name) {
    return platform::locateProgramFile(*services.desktop, *services.fileSystem, services.pathStyle, name);
  }

  Trap trap(const QString& location) { return Trap(errorReport, location); }

  // A plain message with an OK button, no icon and the application title.
  void message(const QString& text) {
    services.dialogs->messageBox(text, platform::MessageButtons::Ok, platform::MessageIcon::None, applicationTitle);
  }
};

}  // namespace shell
