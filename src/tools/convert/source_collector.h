#pragma once
// Turns the paths of the command line into the list of documents to convert:
// files as given, folders searched with all their sub-folders for .psd and
// .psb files (any letter case), in a stable order. Paths that cannot be used
// become problems to report, not exceptions.
#include "tools/convert/collected_sources.h"

#include <filesystem>
#include <string>
#include <vector>

namespace convert_cli {

// True for names ending in ".psd" or ".psb", in any letter case.
bool hasPhotoshopExtension(const std::filesystem::path& path);

CollectedSources collectSources(const std::vector<std::string>& paths);

}  // namespace convert_cli
