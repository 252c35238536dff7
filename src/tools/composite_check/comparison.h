#pragma once
// Compares a document's layer composite with its stored merged image.
#include <string>
#include <vector>

namespace compositecheck {

struct Comparison {
  double differingShare = 0;  // pixels with any sample more than 2 levels (of 255) off
  double psnr = 0;            // over every sample, 8-bit scale; infinity when equal
  double seconds = 0;         // compositing and comparing
  int warnings = 0;
  std::vector<std::string> warningTexts;  // what the composite reports it left out
};

// Throws engine::Error when the document cannot be read or composited.
Comparison compareComposite(const std::string& path);

}  // namespace compositecheck
