#include "tools/convert/output_name.h"

namespace convert_cli {

std::string pngFileNameFor(const std::string& sourceFileName) {
  const size_t dot = sourceFileName.rfind('.');
  const std::string base = dot == std::string::npos ? std::string() : sourceFileName.substr(0, dot);
  return base + ".png";
}

std::filesystem::path pngPathFor(const std::filesystem::path& source, const std::filesystem::path& outputFolder) {
  const std::string name = pngFileNameFor(source.filename().string());
  return (outputFolder.empty() ? source.parent_path() : outputFolder) / name;
}

}  // namespace convert_cli
