#pragma once
// The documents named on the window's command line, as a file manager's
// "Open with" passes them (paths, or file:// addresses for %U), made ready to
// be added to the file list the way a drop of those files adds them.
#include <QString>
#include <QStringList>

namespace app {

struct CommandLineFiles {
  QStringList paths;     // full, clean native paths, in the order given
  QStringList problems;  // one plain sentence per argument left out
};

// `arguments` excludes the program name (Qt's own options already taken out).
// A relative path is taken from `workingFolder`. "--" ends the options, so a
// file whose name begins with "-" can still be given; any other argument that
// begins with "-", and any address that is not a local file, is left out with
// a problem saying why.
CommandLineFiles commandLineFiles(const QStringList& arguments, const QString& workingFolder);

}  // namespace app
