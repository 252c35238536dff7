#include "filelist/add_folder.h"

namespace filelist {

void AddFolderClick(shell::AppContext&) {}

}  // namespace filelist
