#pragma once
// The documents the command line names, and the paths that cannot be used.
#include "tools/convert/source_problem.h"

#include <cstddef>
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
  // Files with a Photoshop name that folder searches left out because macOS
  // wrote them beside the documents (see macos_metadata.h); not documents,
  // so they neither convert nor fail.
  std::size_t macMetadataSkipped = 0;
};

}  // namespace convert_cli
