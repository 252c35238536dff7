#pragma once
// The options of tessavane-convert's command line. Each is declared once, in
// the table convertOptions() returns: the parser and the help both read it.
#include <vector>

#include "tools/convert/convert_option.h"

namespace convert_cli {

// Every option, in the order the help shows them within their group.
const std::vector<ConvertOption>& convertOptions();

// The argument after which every argument is a path, even one that starts
// with '-'.
inline constexpr const char* kEndOfOptions = "--";

}  // namespace convert_cli
