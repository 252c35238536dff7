#include "tools/convert/output_name.h"

namespace convert_cli {

std::string pngFileNameFor(const std::string& sourceFileName) {
  // A leading dot hides a file; it begins a name, not an extension.
  const size_t dot = sourceFileName.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot != 0;
  return (hasExtension ? sourceFileName.substr(0, dot) : sourceFileName) + ".png";
}

std::filesystem::path pngPathFor(const std::filesystem::path& source, const std::filesystem::path& outputFolder) {
  const std::string name = pngFileNameFor(source.filename().string());
  return (outputFolder.empty() ? source.parent_path() : outputFolder) / name;
}

}  // namespace convert_cli
