#pragma once
// Taking a document's stack of layers apart: a copy of the document with
// chosen layers hidden, to composite with adjustments or effects left out
// one at a time (the stored merged image is kept as it is).
#include <string>
#include <vector>

namespace compositecheck {

// Writes `out`: `path` with the visibility flag of the layers at
// `indices` (record order, bottom first) cleared. Throws engine::Error
// when the document cannot be read or an index names no layer.
void writeWithLayersHidden(const std::string& path, const std::string& out, const std::vector<size_t>& indices);

}  // namespace compositecheck
