#pragma once
// What became of one conversion.
#include <string>
#include <vector>

namespace convert_cli {

struct ConversionOutcome {
  bool converted = false;
  std::string error;                  // why not, when !converted
  std::vector<std::string> warnings;  // remarks on a written result
};

}  // namespace convert_cli
