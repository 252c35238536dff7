#include "samples/sample_files.h"

namespace samples {

void RecordSampleFiles(shell::AppContext&) {}

void LoadSampleFilesClick(shell::AppContext&) {}

}  // namespace samples
