#pragma once
// The parts of a layer's look that the compositor does not reproduce, as
// messages for the person converting the document.
#include <string>
#include <vector>

#include "engine/composite/plan/render_plan.h"
#include "engine/psd/document_info.h"

namespace engine {

// One message per missing feature of a layer that shows, e.g. "layer
// effects of 'Layer 3' are not rendered", from the plan's decisions about
// it. `mode` is the document's: some adjustments are applied in some
// colour modes only.
std::vector<std::string> describeUnrendered(const LayerPlan& layer, ColorMode mode);

}  // namespace engine
