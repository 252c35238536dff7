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

// Stores an option in the arguments: `value` is empty for a flag. Returns a
// usage error, or "" when the value is accepted.
using ApplyOption = std::string (*)(ConvertArguments& a, const std::string& name, const std::string& value);

struct OptionSpec {
  const char* shortName;  // "-o"; nullptr when there is none
  const char* longName;   // "--output"; nullptr when there is none
  bool takesValue;
  ApplyOption apply;
};

// Every option of the command line. A new option is one row here, one field
// in ConvertArguments and its lines in convertUsage().
const OptionSpec kOptions[] = {
    {"-o", "--output", true,
     [](ConvertArguments& a, const std::string& name, const std::string& value) -> std::string {
       if (value.empty()) return "the output folder given with '" + name + "' is empty";
       a.outputFolder = value;
       return "";
     }},
    {"-j", "--jobs", true,
     [](ConvertArguments& a, const std::string&, const std::string& value) -> std::string {
       if (parseJobs(value, a.jobs)) return "";
       return "'" + value + "' is not a number of jobs from 1 to " + std::to_string(kMaxJobs);
     }},
    {nullptr, "--interlaced", false,
     [](ConvertArguments& a, const std::string&, const std::string&) -> std::string {
       a.interlaced = true;
       return "";
     }},
    {nullptr, "--composite", false,
     [](ConvertArguments& a, const std::string&, const std::string&) -> std::string {
       a.composite = true;
       return "";
     }},
    {nullptr, "--keep-folders", false,
     [](ConvertArguments& a, const std::string&, const std::string&) -> std::string {
       a.keepFolders = true;
       return "";
     }},
    {nullptr, "--dry-run", false,
     [](ConvertArguments& a, const std::string&, const std::string&) -> std::string {
       a.dryRun = true;
       return "";
     }},
    {nullptr, "--no-clobber", false,
     [](ConvertArguments& a, const std::string&, const std::string&) -> std::string {
       a.noClobber = true;
       return "";
     }},
    {nullptr, "--skip-up-to-date", false,
     [](ConvertArguments& a, const std::string&, const std::string&) -> std::string {
       a.skipUpToDate = true;
       return "";
     }},
    {nullptr, "--files-from", true,
     [](ConvertArguments& a, const std::string& name, const std::string& value) -> std::string {
       if (value.empty()) return "the list file given with '" + name + "' is empty";
       a.filesFrom = value;
       return "";
     }},
    {"-0", "--null", false,
     [](ConvertArguments& a, const std::string&, const std::string&) -> std::string {
       a.nullSeparated = true;
       return "";
     }},
    {nullptr, "--shard", true,
     [](ConvertArguments& a, const std::string&, const std::string& value) -> std::string {
       const auto shard = parseShard(value);
       if (!shard) return "'" + value + "' is not a shard K/N: N parts, K from 1 to N (for example 1/4)";
       a.shard = *shard;
       return "";
     }},
    {nullptr, "--report", true,
     [](ConvertArguments& a, const std::string& name, const std::string& value) -> std::string {
       if (value.empty()) return "the report file given with '" + name + "' is empty";
       a.reportPath = value;
       return "";
     }},
    {nullptr, "--max-pixels", true,
     [](ConvertArguments& a, const std::string&, const std::string& value) -> std::string {
       if (parseCount(value, 1, kMaxPixelsLimit, a.maxPixels)) return "";
       return "'" + value + "' is not a number of pixels from 1 to " + std::to_string(kMaxPixelsLimit);
     }},
    {nullptr, "--memory-budget", true,
     [](ConvertArguments& a, const std::string&, const std::string& value) -> std::string {
       if (parseCount(value, kMinBudgetMb, kMaxBudgetMb, a.memoryBudgetMb)) return "";
       return "'" + value + "' is not a memory budget in MB from " + std::to_string(kMinBudgetMb) + " to " +
              std::to_string(kMaxBudgetMb);
     }},
    {"-h", "--help", false,
     [](ConvertArguments& a, const std::string&, const std::string&) -> std::string {
       a.help = true;
       return "";
     }},
    {nullptr, "--version", false,
     [](ConvertArguments& a, const std::string&, const std::string&) -> std::string {
       a.version = true;
       return "";
     }},
};

const OptionSpec* findOption(const std::string& name) {
  for (const OptionSpec& spec : kOptions)
    if ((spec.shortName != nullptr && name == spec.shortName) || (spec.longName != nullptr && name == spec.longName))
      return &spec;
  return nullptr;
}

// Combinations the table cannot judge option by option.
std::string checkCombination(const ConvertArguments& a) {
  if (a.help || a.version) return "";
  if (a.keepFolders && a.outputFolder.empty()) return "'--keep-folders' needs an output folder (-o DIR)";
  if (a.nullSeparated && a.filesFrom.empty()) return "'--null' applies only to a list read with '--files-from'";
  if (a.paths.empty() && a.filesFrom.empty()) return "no documents or folders given";
  return "";
}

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

    // The option's name, and its value when attached (-oDIR, --output=DIR).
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
    const OptionSpec* spec = findOption(name);
    // A short flag with letters after it ("-0x", "-hx") is not one of ours.
    if (spec == nullptr || (!spec->takesValue && hasValue && name.rfind("--", 0) != 0)) {
      result.error = "unknown option '" + arg + "'";
      return result;
    }
    if (!spec->takesValue && hasValue) {
      result.error = "option '" + name + "' takes no value";
      return result;
    }
    if (spec->takesValue && !hasValue) {
      if (i + 1 >= args.size()) {
        result.error = "option '" + name + "' needs a value";
        return result;
      }
      value = args[++i];
    }
    result.error = spec->apply(a, name, value);
    if (!result.error.empty()) return result;
  }
  result.error = checkCombination(a);
  return result;
}

std::string convertUsage() {
  return R"(Usage: tessavane-convert [OPTION]... PATH...
       tessavane-convert [OPTION]... --files-from LIST [PATH]...

Converts Photoshop documents (.psd, .psb) to PNG images that look as the
document did in the image editor: every colour mode and depth, embedded colour
profiles, transparency.

Each PATH is a document or a folder. Folders are searched, with all folders
below them, for files ending in .psd or .psb (in any letter case). A document
named on the command line is converted whatever its extension.

Each result is named after its source: the file name less its last extension,
plus ".png" (photo.v2.psd gives photo.v2.png). An existing result is replaced
(unless --no-clobber); a failed conversion leaves no partial file. When two
documents of one run would give the same result (a.psd and a.psb, or equal
names from different folders with -o), only the first is converted and the
other is reported as a collision.

Where results go:
  -o, --output DIR  write every result into DIR (created if missing) instead
                    of beside its source
      --keep-folders
                    with -o: keep the folder tree, putting each result in the
                    same folder below DIR as its source has below the folder
                    argument it was found in (-o out art/ writes art/a/x.psd
                    to out/a/x.png); documents named directly go to DIR itself
      --dry-run     print every planned "source -> result" pair, collision and
                    skip, write nothing, and exit as the run would
      --no-clobber  never replace an existing file: such documents are skipped
      --skip-up-to-date
                    skip a document whose result exists and is newer than it,
                    so a re-run converts only new and changed documents; a
                    result another version of this program wrote (it stamps
                    the extended attribute user.tessavane.version where the
                    file system keeps one) is converted again

Which documents:
      --files-from LIST
                    also convert the paths listed in the file LIST, one a line
                    ("-" reads standard input); a listed folder is searched as
                    one on the command line
  -0, --null        the names in LIST end with a NUL character instead (as
                    "find -print0" writes them)
      --shard K/N   convert only the K-th of N parts of the input (1 <= K <= N):
                    N workers given the same arguments and K = 1..N convert
                    every document exactly once. The input is sorted by path
                    first, so each worker sees the same list; paths that cannot
                    be read are reported by shard 1 alone

How:
  -j, --jobs N      convert N files at once (default: one per processor core)
      --interlaced  write Adam7-interlaced PNG files (needs memory for the
                    whole image)
      --composite   build the image from the layers even when the document
                    carries a merged image
      --report FILE write a report to FILE (replaced if it exists): one JSON
                    object a line for each document, with "source", "result",
                    "status" (converted, skipped or failed), "reason" (why
                    skipped or failed), "warnings", "width", "height",
                    "color_mode", "depth", "composited" (built from the
                    layers), "seconds" and "bytes" written. The reports of
                    the shards of one input concatenate into one.
      --max-pixels N
                    refuse documents whose canvas has more than N pixels
                    (default: 90000000000, the editor's largest canvas)
      --memory-budget MB
                    the working memory each conversion may take; a document
                    that needs more fails with a message (default: a quarter
                    of the machine's memory, at most 1024)
  -h, --help        show this text
      --version     show the program's version and those of its libraries
  --                treat every later argument as a path

While converting on a terminal, a progress bar shows the number of files done,
the current file and the time left. Each failure is reported on the error
output with the file and the reason; warnings (the result was written, with a
remark) likewise. The last line counts the documents converted, skipped (and
why) and failed.

Exit status: 0 when no document failed (documents skipped for a collision, as
up to date or to keep an existing file do not fail a run), 1 when any failed
or a path could not be read, 2 when the command line is wrong (nothing is then
read or written).
)";
}

}  // namespace convert_cli
