#include "filelist/drop.h"

namespace filelist {

bool AcceptsDrag(bool offersFileList) { return offersFileList; }

void DropPaths(shell::AppContext&, const QStringList&) {}

}  // namespace filelist
