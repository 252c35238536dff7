#pragma once
// A fresh folder under the system's temporary folder for one test, with
// files made by name, removed with its contents when the test ends.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace converttest {

struct TempFolder {
  std::filesystem::path path;
  explicit TempFolder(const std::string& name)
      : path(std::filesystem::temp_directory_path() / ("tessavane_" + name + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  void touch(const std::filesystem::path& relative) const {
    std::filesystem::create_directories((path / relative).parent_path());
    std::ofstream(path / relative) << "x";
  }
};

}  // namespace converttest
