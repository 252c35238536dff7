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

// Prints the stored pixels of layer `index` (record order, bottom first) as
// rows of "x y colours... alpha" in 0..1, for comparing a fill or shape
// layer's own pixels with what the compositor draws from its settings.
void printLayerPixels(const std::string& path, size_t index);

// Prints the mask channel `id` (-2 or -3) of layer `index` of an 8-bit
// document as rows of levels.
void printMaskChannel(const std::string& path, size_t index, int id);

}  // namespace compositecheck
