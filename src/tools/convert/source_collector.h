#pragma once
// Turns the paths of the command line into the list of documents to convert:
// files as given, folders searched with all their sub-folders for .psd and
// .psb files (any letter case), in a stable order. Paths that cannot be used
// become problems to report, not exceptions.
#include <filesystem>
#include <string>
#include <vector>

namespace convert_cli {

struct SourceProblem {
  std::string path;
  std::string reason;
};

struct CollectedSources {
  std::vector<std::filesystem::path> documents;  // each file once, in argument order; folders sorted
  std::vector<SourceProblem> problems;
};

// True for names ending in ".psd" or ".psb", in any letter case.
bool hasPhotoshopExtension(const std::filesystem::path& path);

CollectedSources collectSources(const std::vector<std::string>& paths);

}  // namespace convert_cli
