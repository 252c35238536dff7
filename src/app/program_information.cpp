#include "app/program_information.h"

namespace app {

InformationRequest informationRequest(const QStringList& arguments) {
  for (const QString& argument : arguments) {
    if (argument == QLatin1String("--")) break;  // what follows are file names
    if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) return InformationRequest::Help;
    if (argument == QLatin1String("--version")) return InformationRequest::Version;
  }
  return InformationRequest::None;
}

QString usageText() {
  return QStringLiteral(
      "Usage: tessavane [OPTION]... [FILE]...\n"
      "Opens Tessavane's window, which converts Photoshop documents (.psd, .psb)\n"
      "to PNG images, many at a time.\n"
      "\n"
      "Each FILE (a path, or a file:// address as a file manager's \"Open with\"\n"
      "passes it) is added to the window's file list as if it had been dropped\n"
      "onto it: a document is listed as it is, a folder adds every file in it and\n"
      "in the folders below it. Other addresses and unknown options are left out\n"
      "with a message.\n"
      "\n"
      "Options:\n"
      "  -h, --help     show this text and exit\n"
      "      --version  show the program's version and exit\n"
      "  --             treat every later argument as a file\n"
      "\n"
      "To convert without the window, use tessavane-convert (see its --help).\n");
}

QString versionText() { return QStringLiteral("tessavane " TESSAVANE_VERSION "\n"); }

}  // namespace app
