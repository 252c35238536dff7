#pragma once
// The sample documents shipped in the "Samples" folder beside the program:
// each shows one kind of document the converter handles.
#include "tools/make_samples/sample_document.h"

#include <vector>

namespace make_samples {

std::vector<SampleDocument> sampleDocuments();

}  // namespace make_samples
