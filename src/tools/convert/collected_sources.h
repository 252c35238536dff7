#pragma once
// The documents the command line names, and the paths that cannot be used.
#include "tools/convert/source_problem.h"

#include <filesystem>
#include <vector>

namespace convert_cli {

struct FoundDocument {
  std::filesystem::path path;
  // The folder argument the document was found below; empty when the
  // document itself was named. Results keep the folders in between.
  std::filesystem::path searchedFolder;
};

struct CollectedSources {
  std::vector<FoundDocument> documents;  // each file once, in argument order; folders sorted
  std::vector<SourceProblem> problems;
};

}  // namespace convert_cli
