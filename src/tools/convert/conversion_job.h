#pragma once
// One document to convert and where its result goes.
#include <filesystem>

namespace convert_cli {

struct ConversionJob {
  std::filesystem::path source;
  std::filesystem::path destination;
};

}  // namespace convert_cli
