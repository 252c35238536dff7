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

// True for the file macOS writes beside a document on a disk that cannot
// keep its extra data (an "AppleDouble" file): the name starts with "._" and
// the content with the AppleDouble signature. A "._" file without the
// signature is an ordinary document with an odd name.
bool isAppleDouble(const std::filesystem::path& file);

// The folder macOS's archiver adds to a zip for those files.
inline constexpr const char* kMacMetadataFolder = "__MACOSX";

// True when `path` is left out by one of the --exclude patterns: a pattern
// with a "/" is matched against the whole path as found (the folder argument
// joined with the names below it), one without against the last name alone.
// "*", "?" and "[...]" work as in the shell, except that "*" and "?" also
// match "/".
bool isExcluded(const std::filesystem::path& path, const std::vector<std::string>& excludes);

// Folder searches leave out macOS's metadata: "__MACOSX" folders below a
// folder argument, and AppleDouble files (counted in macMetadataSkipped).
// Paths matching `excludes` are left out wherever they come from: named
// paths, and the files and folders searches find (an excluded folder is not
// searched).
CollectedSources collectSources(const std::vector<std::string>& paths, const std::vector<std::string>& excludes = {});

}  // namespace convert_cli
