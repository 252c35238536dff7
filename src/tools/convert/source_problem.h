#pragma once
// A path of the command line that cannot be converted, and why.
#include <string>

namespace convert_cli {

struct SourceProblem {
  std::string path;
  std::string reason;
};

}  // namespace convert_cli
