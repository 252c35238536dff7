#pragma once
// The paths of --files-from: one a line, or each ended by a NUL character
// (-0, as `find -print0` writes them), from a file or standard input. A name
// read here is always a path, never an option.
#include <istream>
#include <string>
#include <vector>

namespace convert_cli {

struct PathList {
  std::vector<std::string> paths;
  std::string error;  // non-empty: the list cannot be used, worded for the user
};

// Reads names from `in`. Lines may end in CR LF; empty names are skipped.
// A NUL inside a line-separated list is refused (the list was meant for -0).
PathList readPathList(std::istream& in, bool nullSeparated);

// Reads the list in the file `name`, or standard input for "-".
PathList readPathListFile(const std::string& name, bool nullSeparated);

}  // namespace convert_cli
