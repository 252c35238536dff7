#pragma once
// The sample documents shipped in the "Samples" folder beside the program:
// each shows one kind of document the converter handles.
#include "tools/make_samples/psd_writer.h"

#include <string>
#include <vector>

namespace make_samples {

struct SampleDocument {
  std::string fileName;
  PsdDocument document;
};

std::vector<SampleDocument> sampleDocuments();

}  // namespace make_samples
