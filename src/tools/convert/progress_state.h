#pragma once
// How far a run of tessavane-convert has come.
#include <cstddef>
#include <string>

namespace convert_cli {

struct ProgressState {
  size_t done = 0;
  size_t total = 0;
  std::string current;  // the file most recently started
  double elapsedSeconds = 0;
};

}  // namespace convert_cli
