#pragma once
// How a batch converts: how many files at once, how many threads each, and
// how the results are written.
namespace convert_cli {

struct BatchOptions {
  int parallelFiles = 1;   // >= 1
  int threadsPerFile = 1;  // compression threads of each conversion
  bool interlaced = false;
  bool composite = false;
};

}  // namespace convert_cli
