#pragma once
// The command line of tessavane-convert, parsed without side effects so every
// accepted and refused form can be tested.
#include <string>
#include <vector>

namespace convert_cli {

struct ConvertArguments {
  std::string outputFolder;  // empty: each result beside its source
  int jobs = 0;              // files converted at once; 0 = one per core
  bool interlaced = false;
  bool composite = false;    // composite the layers even when a merged image exists
  bool help = false;
  std::vector<std::string> paths;
};

struct ParsedArguments {
  ConvertArguments arguments;
  std::string error;  // non-empty: a usage error, worded for the user
};

// `args` excludes the program name. Accepts -o DIR, -oDIR, --output DIR,
// --output=DIR, -j N, -jN, --jobs N, --jobs=N, --interlaced, --composite,
// -h/--help, and "--" to end the options.
ParsedArguments parseConvertArguments(const std::vector<std::string>& args);

// The text --help prints.
std::string convertUsage();

}  // namespace convert_cli
