#include "tools/convert/input_list.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace convert_cli {

PathList readPathList(std::istream& in, bool nullSeparated) {
  PathList list;
  const char end = nullSeparated ? '\0' : '\n';
  size_t number = 0;
  for (std::string name; std::getline(in, name, end);) {
    ++number;
    if (!nullSeparated) {
      if (!name.empty() && name.back() == '\r') name.pop_back();
      if (name.find('\0') != std::string::npos) {
        list.error = "line " + std::to_string(number) +
                     " of the list holds a NUL character; use '--null' for a list of NUL-separated names";
        list.paths.clear();
        return list;
      }
    }
    if (!name.empty()) list.paths.push_back(std::move(name));
  }
  return list;
}

PathList readPathListFile(const std::string& name, bool nullSeparated) {
  if (name == "-") {
    PathList list = readPathList(std::cin, nullSeparated);
    if (!list.error.empty()) list.error = "standard input: " + list.error;
    return list;
  }
  std::error_code ec;
  if (std::filesystem::is_directory(name, ec)) return {{}, "cannot read the list \"" + name + "\": it is a folder"};
  std::ifstream in(name, std::ios::binary);
  if (!in) return {{}, "cannot read the list \"" + name + "\": " + std::strerror(errno)};
  PathList list = readPathList(in, nullSeparated);
  if (in.bad()) return {{}, "cannot read the list \"" + name + "\": " + std::strerror(errno)};
  if (!list.error.empty()) list.error = "\"" + name + "\": " + list.error;
  return list;
}

}  // namespace convert_cli
