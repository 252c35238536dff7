#pragma once
// What became of one conversion.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace convert_cli {

// What the document is, once it could be opened.
struct DocumentFacts {
  uint32_t width = 0;
  uint32_t height = 0;
  std::string colorMode;    // "RGB", "CMYK", ...
  int depth = 0;            // bits per channel
  bool composited = false;  // built from the layers, not the stored merged image
};

struct ConversionOutcome {
  bool converted = false;
  std::string error;                  // why not, when !converted
  std::vector<std::string> warnings;  // remarks on a written result
  std::optional<DocumentFacts> facts;
  double seconds = 0;         // opening and saving
  uint64_t bytesWritten = 0;  // the result's size
};

}  // namespace convert_cli
