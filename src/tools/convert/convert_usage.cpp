// The text --help prints: what the program does, then every option of
// convertOptions() under its heading, then what it reports and how it exits.
#include "tools/convert/convert_arguments.h"
#include "tools/convert/convert_options.h"
#include "tools/convert/option_help.h"

namespace convert_cli {

namespace {

constexpr const char* kIntroduction = R"(Usage: tessavane-convert [OPTION]... PATH...
       tessavane-convert [OPTION]... --files-from LIST [PATH]...

Converts Photoshop documents (.psd, .psb) to PNG images that look as the
document did in the image editor: every colour mode and depth, embedded colour
profiles, transparency.

Each PATH is a document or a folder. Folders are searched, with all folders
below them, for files ending in .psd or .psb (in any letter case), leaving
out what macOS writes beside documents: "__MACOSX" folders, and "._" files
that hold no document (the last line counts them). A document named on the
command line is converted whatever its extension.

Each result is named after its source: the file name less its last extension,
plus ".png" (photo.v2.psd gives photo.v2.png; a name without an extension is
kept whole, so photo gives photo.png). An existing result is replaced
(unless --no-clobber); a failed conversion leaves no partial file. When two
documents of one run would give the same result (a.psd and a.psb, or equal
names from different folders with -o), only the first is converted and the
other is reported as a collision.

Temporary files (.tessavane-*.part) that runs of this program killed outright
(kill -9, a power cut) left in the folders results go to are removed by every
later run that names those folders, --dry-run and runs that write nothing
included: only names of that form whose process is gone from this machine.
)";

constexpr const char* kClosing = R"(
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

struct Heading {
  OptionGroup group;
  const char* title;
};

constexpr Heading kHeadings[] = {
    {OptionGroup::WhereResultsGo, "Where results go:"},
    {OptionGroup::WhichDocuments, "Which documents:"},
    {OptionGroup::How, "How:"},
};

}  // namespace

std::string convertUsage() {
  std::string text = kIntroduction;
  for (const Heading& heading : kHeadings) {
    text += std::string("\n") + heading.title + '\n';
    for (const ConvertOption& option : convertOptions())
      if (option.group == heading.group) text += optionHelp(option);
  }
  // The end of the options closes the last group.
  text += optionEntry(std::string("  ") + kEndOfOptions, "treat every later argument as a path");
  return text + kClosing;
}

}  // namespace convert_cli
