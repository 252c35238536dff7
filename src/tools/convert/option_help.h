#pragma once
// How --help shows an option: its names at the left, its description wrapped
// in a column beside them, laid out so help2man reads every entry back as
// one option of the manual page.
#include <string>

#include "tools/convert/convert_option.h"

namespace convert_cli {

// The names column of `option`: "  -o, --output DIR", "      --dry-run"
// (long names line up whether or not a short one comes first).
std::string optionNames(const ConvertOption& option);

// `names` followed by `description`, wrapped in the description column:
// beside the names when at least two spaces can part them, otherwise from
// the next line. Every line ends in '\n'.
std::string optionEntry(const std::string& names, const std::string& description);

// optionEntry() of `option`, its default told at the end of its help.
std::string optionHelp(const ConvertOption& option);

}  // namespace convert_cli
