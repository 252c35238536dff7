#include "tools/convert/convert_arguments.h"

#include "tools/convert/parsed_arguments.h"

#include <charconv>

namespace convert_cli {

namespace {

// Jobs beyond this only add memory: each running conversion holds its own
// strips and buffers.
constexpr int kMaxJobs = 256;

bool parseJobs(const std::string& text, int& jobs) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxJobs) return false;
  jobs = value;
  return true;
}

// A whole number from `low` to `high`, the text and nothing else.
bool parseCount(const std::string& text, uint64_t low, uint64_t high, uint64_t& out) {
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
  out = value;
  return true;
}

constexpr uint64_t kMaxPixelsLimit = uint64_t{300000} * 300000;  // the editor's largest canvas
constexpr uint64_t kMinBudgetMb = 16, kMaxBudgetMb = uint64_t{1} << 20;

}  // namespace

ParsedArguments parseConvertArguments(const std::vector<std::string>& args) {
  ParsedArguments result;
  ConvertArguments& a = result.arguments;
  bool optionsEnded = false;

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      a.paths.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      a.help = true;
      continue;
    }
    if (arg == "--interlaced") {
      a.interlaced = true;
      continue;
    }
    if (arg == "--composite") {
      a.composite = true;
      continue;
    }

    // Options with a value: attached (-oDIR, --output=DIR) or the next argument.
    std::string name, value;
    bool hasValue = false;
    if (arg.rfind("--", 0) == 0) {
      const size_t eq = arg.find('=');
      name = arg.substr(0, eq);
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        hasValue = true;
      }
    } else {
      name = arg.substr(0, 2);
      if (arg.size() > 2) {
        value = arg.substr(2);
        hasValue = true;
      }
    }
    const bool isOutput = name == "-o" || name == "--output";
    const bool isJobs = name == "-j" || name == "--jobs";
    const bool isMaxPixels = name == "--max-pixels", isBudget = name == "--memory-budget";
    if (!isOutput && !isJobs && !isMaxPixels && !isBudget) {
      result.error = "unknown option '" + arg + "'";
      return result;
    }
    if (!hasValue) {
      if (i + 1 >= args.size()) {
        result.error = "option '" + name + "' needs a value";
        return result;
      }
      value = args[++i];
    }
    if (isOutput) {
      if (value.empty()) {
        result.error = "the output folder given with '" + name + "' is empty";
        return result;
      }
      a.outputFolder = value;
    } else if (isMaxPixels) {
      if (!parseCount(value, 1, kMaxPixelsLimit, a.maxPixels)) {
        result.error = "'" + value + "' is not a number of pixels from 1 to " + std::to_string(kMaxPixelsLimit);
        return result;
      }
    } else if (isBudget) {
      if (!parseCount(value, kMinBudgetMb, kMaxBudgetMb, a.memoryBudgetMb)) {
        result.error = "'" + value + "' is not a memory budget in MB from " + std::to_string(kMinBudgetMb) + " to " +
                       std::to_string(kMaxBudgetMb);
        return result;
      }
    } else if (!parseJobs(value, a.jobs)) {
      result.error = "'" + value + "' is not a number of jobs from 1 to " + std::to_string(kMaxJobs);
      return result;
    }
  }
  if (!a.help && a.paths.empty()) result.error = "no documents or folders given";
  return result;
}

std::string convertUsage() {
  return R"(Usage: tessavane-convert [-o DIR] [-j N] [--interlaced] [--composite]
                         [--max-pixels N] [--memory-budget MB] PATH...

Converts Photoshop documents (.psd, .psb) to PNG images that look as the
document did in the image editor: every colour mode and depth, embedded colour
profiles, transparency.

Each PATH is a document or a folder. Folders are searched, with all folders
below them, for files ending in .psd or .psb (in any letter case). A document
named on the command line is converted whatever its extension.

Each result is named after its source: the file name less its last extension,
plus ".png" (photo.v2.psd gives photo.v2.png). An existing result is replaced;
a failed conversion leaves no partial file. When two documents of one run
would give the same result (a.psd and a.psb, or equal names from different
folders with -o), only the first is converted and the other is reported.

Options:
  -o, --output DIR  write every result into DIR (created if missing) instead
                    of beside its source
  -j, --jobs N      convert N files at once (default: one per processor core)
      --interlaced  write Adam7-interlaced PNG files (needs memory for the
                    whole image)
      --composite   build the image from the layers even when the document
                    carries a merged image
      --max-pixels N
                    refuse documents whose canvas has more than N pixels
                    (default: 90000000000, the editor's largest canvas)
      --memory-budget MB
                    the working memory each conversion may take; a document
                    that needs more fails with a message (default: a quarter
                    of the machine's memory, at most 1024)
  -h, --help        show this text
  --                treat every later argument as a path

While converting on a terminal, a progress bar shows the number of files done,
the current file and the time left. Each failure is reported on the error
output with the file and the reason; warnings (the result was written, with a
remark) likewise.

Exit status: 0 when every document was converted, 1 when any failed, 2 when
the command line is wrong.
)";
}

}  // namespace convert_cli
