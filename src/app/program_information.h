#pragma once
// What the window's program tells about itself on the command line instead
// of opening the window: its usage (--help, -h) and its version (--version).
#include <QString>
#include <QStringList>

namespace app {

enum class InformationRequest { None, Help, Version };

// The first of --help, -h and --version among `arguments` (the program name
// excluded) before a "--"; None when there is none, and the window opens.
InformationRequest informationRequest(const QStringList& arguments);

// What --help prints: how to call the program, the files it takes and its
// options, as lines ending in a line end.
QString usageText();

// What --version prints: "tessavane " and the build's version, the version
// tessavane-convert of the same build names.
QString versionText();

}  // namespace app
