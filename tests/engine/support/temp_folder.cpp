#include "engine/support/temp_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace enginetest {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessavane-engine-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::entries() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace enginetest
