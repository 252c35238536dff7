#pragma once
// The documents the command line names, and the paths that cannot be used.
#include "tools/convert/source_problem.h"

#include <filesystem>
#include <vector>

namespace convert_cli {

struct CollectedSources {
  std::vector<std::filesystem::path> documents;  // each file once, in argument order; folders sorted
  std::vector<SourceProblem> problems;
};

}  // namespace convert_cli
