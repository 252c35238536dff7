#include "tools/convert/option_help.h"

#include <sstream>

namespace convert_cli {

namespace {

// The column descriptions start at, and the width they are wrapped to: a
// terminal of 80 columns shows every line whole.
constexpr size_t kDescriptionColumn = 20;
constexpr size_t kLineWidth = 78;

// Words move to the next line rather than pass `kLineWidth`; a word too long
// for any line stands alone on its own.
std::string wrapped(const std::string& text) {
  const std::string indent(kDescriptionColumn, ' ');
  std::istringstream words(text);
  std::string result, line, word;
  while (words >> word) {
    if (!line.empty() && kDescriptionColumn + line.size() + 1 + word.size() > kLineWidth) {
      result += indent + line + '\n';
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) result += indent + line + '\n';
  return result;
}

}  // namespace

std::string optionNames(const ConvertOption& option) {
  std::string names = "  ";
  if (!option.shortName.empty())
    names += option.shortName + (option.longName.empty() ? "" : ", ");
  else
    names += "    ";
  names += option.longName;
  if (option.takesValue()) names += " " + option.valueName;
  return names;
}

std::string optionEntry(const std::string& names, const std::string& description) {
  const std::string lines = wrapped(description);
  if (lines.empty()) return names + '\n';
  // help2man parts an option from its description at two spaces or more.
  if (names.size() + 2 > kDescriptionColumn) return names + '\n' + lines;
  return names + lines.substr(names.size());
}

std::string optionHelp(const ConvertOption& option) {
  std::string description = option.help;
  if (!option.defaultText.empty()) description += " (default: " + option.defaultText + ")";
  return optionEntry(optionNames(option), description);
}

}  // namespace convert_cli
