#pragma once
// Looking into one document while working on the compositor: its layer
// records, and its composite and merged image as pictures.
#include <string>

namespace compositecheck {

// Prints every layer record of `path` to stdout.
void dumpLayers(const std::string& path);

// Writes `prefix`-composite.ppm and `prefix`-merged.ppm (8-bit, colour
// channels as stored; gray for one channel).
void writePictures(const std::string& path, const std::string& prefix);

}  // namespace compositecheck
