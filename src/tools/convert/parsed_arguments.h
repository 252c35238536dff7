#pragma once
// The command line of tessavane-convert, parsed without side effects so every
// accepted and refused form can be tested.
#include "tools/convert/convert_arguments.h"

#include <string>
#include <vector>

namespace convert_cli {

struct ParsedArguments {
  ConvertArguments arguments;
  std::string error;  // non-empty: a usage error, worded for the user
};

// `args` excludes the program name. Accepts -o DIR, -oDIR, --output DIR,
// --output=DIR, -j N, -jN, --jobs N, --jobs=N, --interlaced, --composite,
// --max-pixels N, --memory-budget MB (each also with "="), -h/--help, and
// "--" to end the options.
ParsedArguments parseConvertArguments(const std::vector<std::string>& args);

}  // namespace convert_cli
