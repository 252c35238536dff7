// What folder searches leave out: the metadata macOS writes beside
// documents (counted for the last line), and the paths --exclude names.
#include <gtest/gtest.h>

#include <fstream>

#include "tools/convert/parsed_arguments.h"
#include "tools/convert/run_summary.h"
#include "tools/convert/source_collector.h"

#include "temp_tree.h"

using namespace convert_cli;
namespace fs = std::filesystem;
using converttest::TempFolder;

namespace {

// The first bytes of an AppleDouble file, then some of its entries.
const std::string kAppleDouble("\x00\x05\x16\x07\x00\x02\x00\x00Mac OS X        ", 24);
// The first bytes of a Photoshop document.
const std::string kPhotoshop("8BPS\x00\x01", 6);

void write(const fs::path& file, const std::string& content) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

// The documents found, relative to `root`.
std::vector<std::string> namesBelow(const CollectedSources& found, const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& d : found.documents) names.push_back(fs::relative(d.path, root).string());
  return names;
}

}  // namespace

TEST(SourceCollector, LeavesOutMacOsMetadataAndCountsIt) {
  TempFolder t("macos");
  write(t.path / "a.psd", kPhotoshop);
  write(t.path / "._a.psd", kAppleDouble);
  write(t.path / "sub" / "._c.PSB", kAppleDouble);
  write(t.path / "._b.psd", kPhotoshop);                      // an odd name, but a document
  write(t.path / "._short.psd", std::string("\x00\x05", 2));  // too short for the signature
  write(t.path / "._notes.txt", kAppleDouble);                // never a document: not counted
  write(t.path / "__MACOSX" / "._a.psd", kAppleDouble);
  write(t.path / "__MACOSX" / "sub" / "._c.psb", kAppleDouble);
  write(t.path / "__MACOSX" / "stray.psd", kPhotoshop);  // everything there is metadata
  write(t.path / "__MACOSX" / "readme.txt", "x");

  const CollectedSources found = collectSources({t.path.string()});
  EXPECT_EQ(namesBelow(found, t.path), (std::vector<std::string>{"._b.psd", "._short.psd", "a.psd"}));
  EXPECT_EQ(found.macMetadataSkipped, 5u);
  EXPECT_TRUE(found.problems.empty());

  // A file named on the command line is taken as named.
  const CollectedSources named = collectSources({(t.path / "._a.psd").string()});
  EXPECT_EQ(namesBelow(named, t.path), std::vector<std::string>{"._a.psd"});
  EXPECT_EQ(named.macMetadataSkipped, 0u);

  EXPECT_TRUE(isAppleDouble(t.path / "._a.psd"));
  EXPECT_FALSE(isAppleDouble(t.path / "._b.psd"));
  EXPECT_FALSE(isAppleDouble(t.path / "missing" / "._a.psd"));
  write(t.path / "copy.psd", kAppleDouble);  // the signature alone, without the name, is a document
  EXPECT_FALSE(isAppleDouble(t.path / "copy.psd"));
}

TEST(SourceCollector, ExcludePatternsLeaveOutNamedAndFoundPaths) {
  TempFolder t("exclude");
  for (const char* f : {"art/a.psd", "art/c.psb", "art/old/b.psd", "art/old/deep/d.psd", "art/keep/old.psd"})
    t.touch(f);
  const std::string art = (t.path / "art").string();
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> excludes;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"none", {art}, {}, {"art/a.psd", "art/c.psb", "art/keep/old.psd", "art/old/b.psd", "art/old/deep/d.psd"}},
      {"a name pattern", {art}, {"*.psb"}, {"art/a.psd", "art/keep/old.psd", "art/old/b.psd", "art/old/deep/d.psd"}},
      {"a folder's name: not searched", {art}, {"old"}, {"art/a.psd", "art/c.psb", "art/keep/old.psd"}},
      {"a path pattern", {art}, {"*/old/*"}, {"art/a.psd", "art/c.psb", "art/keep/old.psd"}},
      {"a path pattern's * also matches /", {art}, {"*/art/*.psd"}, {"art/c.psb"}},
      {"patterns add up", {art}, {"old*", "[ac].*"}, {}},
      {"a named file", {art + "/a.psd", art + "/c.psb"}, {"a.psd"}, {"art/c.psb"}},
      {"a named folder, with its separator", {art + "/"}, {"art"}, {}},
      {"an excluded path is not looked at", {art + "/missing.psd", art + "/a.psd"}, {"missing*"}, {"art/a.psd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CollectedSources found = collectSources(c.arguments, c.excludes);
    EXPECT_EQ(namesBelow(found, t.path), c.found);
    EXPECT_TRUE(found.problems.empty());
  }
  // An excluded metadata file is left out, not counted.
  write(t.path / "art" / "._a.psd", kAppleDouble);
  EXPECT_EQ(collectSources({art}).macMetadataSkipped, 1u);
  EXPECT_EQ(collectSources({art}, {"._*"}).macMetadataSkipped, 0u);
}

TEST(ConvertArguments, ExcludeIsRepeatableAndNeedsAPattern) {
  const ParsedArguments parsed = parseConvertArguments({"--exclude", "*.psb", "a", "--exclude=*/old/*"});
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.arguments.excludes, (std::vector<std::string>{"*.psb", "*/old/*"}));
  EXPECT_EQ(parsed.arguments.paths, std::vector<std::string>{"a"});
  EXPECT_EQ(parseConvertArguments({"--exclude=", "a"}).error, "the pattern given with '--exclude' is empty");
  EXPECT_EQ(parseConvertArguments({"a", "--exclude"}).error, "option '--exclude' needs a value");
}

TEST(RunSummary, CountsMacOsMetadataAmongTheSkippedButNotAsDocuments) {
  RunTally tally;
  tally.macMetadata = 2;
  EXPECT_EQ(formatSummary(tally, 0, false), "No Photoshop documents found; skipped 2 macOS metadata files.");
  tally.converted = 3;
  tally.macMetadata = 12;
  EXPECT_EQ(formatSummary(tally, 1.0, false), "Converted 3 of 3 documents in 1.0 s; skipped 12 macOS metadata files.");
  tally.collisions = 1;
  tally.macMetadata = 1;
  tally.failed = 1;
  EXPECT_EQ(formatSummary(tally, 1.0, true),
            "Would convert 3 of 5 documents; skipped 1 name collision, 1 macOS metadata file; 1 failed.");
  EXPECT_FALSE(tally.succeeded());
  tally.failed = 0;
  EXPECT_TRUE(tally.succeeded());
}
