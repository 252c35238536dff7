#pragma once
// The command line of tessavane-convert as it was given, and the text that
// explains it.
#include <cstdint>
#include <string>
#include <vector>

namespace convert_cli {

struct ConvertArguments {
  std::string outputFolder;  // empty: each result beside its source
  int jobs = 0;              // files converted at once; 0 = one per core
  bool interlaced = false;
  bool composite = false;       // composite the layers even when a merged image exists
  uint64_t maxPixels = 0;       // larger canvases are refused; 0 = the engine's default
  uint64_t memoryBudgetMb = 0;  // working memory of each conversion; 0 = the engine's default
  bool help = false;
  std::vector<std::string> paths;
};

// The text --help prints.
std::string convertUsage();

}  // namespace convert_cli
