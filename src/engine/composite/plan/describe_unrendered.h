#pragma once
// The parts of a document's look that the compositor cannot reproduce from
// the stored pixels, as messages for the person converting it.
#include <string>
#include <vector>

#include "engine/psd/document_info.h"
#include "engine/psd/layer_records.h"

namespace engine {

// One message per visible layer and missing feature, e.g. "layer effects of
// 'Layer 3' are not rendered". Hidden layers (and layers in hidden groups)
// do not change the result and are not reported. `mode` is the document's:
// some adjustments are applied in some colour modes only.
std::vector<std::string> describeUnrendered(const LayerInfo& info, ColorMode mode);

}  // namespace engine
