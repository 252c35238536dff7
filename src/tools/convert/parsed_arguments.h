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

// `args` excludes the program name. Options with a value take it attached
// (-oDIR, --output=DIR) or as the next argument; "--" ends the options. The
// options themselves are declared once, in convertOptions() (convert_options.h).
ParsedArguments parseConvertArguments(const std::vector<std::string>& args);

}  // namespace convert_cli
