#pragma once
// What --version prints: the program's version and the versions of the
// libraries it runs with, for bug reports and for telling whether two
// machines of a cluster convert alike.
#include <string>

namespace convert_cli {

std::string versionText();

}  // namespace convert_cli
