#pragma once
// One sample document and the name it is shipped under.
#include "tools/make_samples/psd_writer.h"

#include <string>

namespace make_samples {

struct SampleDocument {
  std::string fileName;
  PsdDocument document;
};

}  // namespace make_samples
