// The pure parts of tessavane-convert: the naming rule, the command line,
// the progress line, collecting sources and planning results.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "tools/convert/batch_converter.h"
#include "tools/convert/convert_arguments.h"
#include "tools/convert/output_name.h"
#include "tools/convert/parsed_arguments.h"
#include "tools/convert/progress_line.h"
#include "tools/convert/run_plan.h"
#include "tools/convert/source_collector.h"

#include "temp_tree.h"

using namespace convert_cli;
namespace fs = std::filesystem;

TEST(OutputName, DropsTheLastExtensionAndAddsPng) {
  const std::pair<const char*, const char*> cases[] = {
      {"photo.psd", "photo.png"},     {"photo.PSB", "photo.png"},
      {"a.b.psd", "a.b.png"},         {"name.", "name.png"},
      {"photo", "photo.png"},         {".psd", ".psd.png"},
      {".hidden.psd", ".hidden.png"}, {"..psd", "..png"},
      {"photo.png", "photo.png"},     {"ünï cödé.psd", "ünï cödé.png"},
  };
  for (auto [source, expected] : cases) EXPECT_EQ(pngFileNameFor(source), expected) << source;

  EXPECT_EQ(pngPathFor("pics/holiday/a.b.psd", ""), fs::path("pics/holiday/a.b.png"));
  EXPECT_EQ(pngPathFor("pics/holiday/a.b.psd", "/out"), fs::path("/out/a.b.png"));
  EXPECT_EQ(pngPathFor("x.psd", ""), fs::path("x.png"));

  // Documents without an extension each get a result of their own; a pair
  // that gives one name collides.
  const std::vector<FoundDocument> documents = {{"photo", ""}, {"README", ""}, {"photo.psd", ""}};
  std::vector<Disposition> dispositions;
  for (const auto& entry : planResults(documents, {"out", false})) dispositions.push_back(entry.disposition);
  EXPECT_EQ(dispositions,
            (std::vector<Disposition>{Disposition::Convert, Disposition::Convert, Disposition::Collision}));
}

TEST(ConvertArguments, AcceptsEveryDocumentedForm) {
  struct Case {
    std::vector<std::string> args;
    std::string output;
    int jobs;
    bool interlaced, composite, help;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {{"a.psd"}, "", 0, false, false, false, {"a.psd"}},
      {{"-o", "out", "a.psd", "dir"}, "out", 0, false, false, false, {"a.psd", "dir"}},
      {{"-oout", "a.psd"}, "out", 0, false, false, false, {"a.psd"}},
      {{"--output=out dir", "a.psd"}, "out dir", 0, false, false, false, {"a.psd"}},
      {{"--output", "out", "a.psd"}, "out", 0, false, false, false, {"a.psd"}},
      {{"-j", "3", "a.psd"}, "", 3, false, false, false, {"a.psd"}},
      {{"-j7", "--jobs=2", "a.psd"}, "", 2, false, false, false, {"a.psd"}},
      {{"a.psd", "--interlaced", "b.psd", "--composite"}, "", 0, true, true, false, {"a.psd", "b.psd"}},
      {{"--", "-o", "--help"}, "", 0, false, false, false, {"-o", "--help"}},
      {{"-"}, "", 0, false, false, false, {"-"}},
      {{"--help"}, "", 0, false, false, true, {}},
  };
  for (const Case& c : cases) {
    const ParsedArguments p = parseConvertArguments(c.args);
    const std::string where = ::testing::PrintToString(c.args);
    EXPECT_EQ(p.error, "") << where;
    EXPECT_EQ(p.arguments.outputFolder, c.output) << where;
    EXPECT_EQ(p.arguments.jobs, c.jobs) << where;
    EXPECT_EQ(p.arguments.interlaced, c.interlaced) << where;
    EXPECT_EQ(p.arguments.composite, c.composite) << where;
    EXPECT_EQ(p.arguments.help, c.help) << where;
    EXPECT_EQ(p.arguments.paths, c.paths) << where;
  }
}

TEST(ConvertArguments, RefusesMistakesWithAMessage) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "no documents or folders given"},
      {{"-o", "out"}, "no documents or folders given"},
      {{"a.psd", "-o"}, "option '-o' needs a value"},
      {{"--output=", "a.psd"}, "the output folder given with '--output' is empty"},
      {{"-j", "0", "a.psd"}, "'0' is not a number of jobs from 1 to 256"},
      {{"-j", "-3", "a.psd"}, "'-3' is not a number of jobs from 1 to 256"},
      {{"-j2x", "a.psd"}, "'2x' is not a number of jobs from 1 to 256"},
      {{"--jobs=999", "a.psd"}, "'999' is not a number of jobs from 1 to 256"},
      {{"-x", "a.psd"}, "unknown option '-x'"},
      {{"--shard", "5/4", "a.psd"}, "'5/4' is not a shard K/N: N parts, K from 1 to N (for example 1/4)"},
      {{"--shard=0/3", "a.psd"}, "'0/3' is not a shard K/N: N parts, K from 1 to N (for example 1/4)"},
      {{"--keep-folders", "a.psd"}, "'--keep-folders' needs an output folder (-o DIR)"},
      {{"-0", "a.psd"}, "'--null' applies only to a list read with '--files-from'"},
      {{"--dry-run=yes", "a.psd"}, "option '--dry-run' takes no value"},
      {{"-0x", "--files-from", "list"}, "unknown option '-0x'"},
      {{"--report=", "a.psd"}, "the report file given with '--report' is empty"},
      {{"--files-from"}, "option '--files-from' needs a value"},
      {{"--interlace", "a.psd"}, "unknown option '--interlace'"},
  };
  for (const auto& [args, error] : cases) EXPECT_EQ(parseConvertArguments(args).error, error);
}

TEST(ConvertArguments, TakesResourceLimitsWithinTheirRanges) {
  struct Case {
    std::vector<std::string> args;
    uint64_t maxPixels, budgetMb;
    std::string error;
  };
  const Case cases[] = {
      {{"--max-pixels", "1000000", "a.psd"}, 1000000, 0, ""},
      {{"--max-pixels=90000000000", "--memory-budget=64", "a.psd"}, 90000000000, 64, ""},
      {{"--memory-budget", "16", "a.psd"}, 0, 16, ""},
      {{"--max-pixels=0", "a.psd"}, 0, 0, "'0' is not a number of pixels from 1 to 90000000000"},
      {{"--max-pixels", "90000000001", "a.psd"}, 0, 0, "'90000000001' is not a number of pixels from 1 to 90000000000"},
      {{"--memory-budget=15", "a.psd"}, 0, 0, "'15' is not a memory budget in MB from 16 to 1048576"},
      {{"--memory-budget", "1G", "a.psd"}, 0, 0, "'1G' is not a memory budget in MB from 16 to 1048576"},
      {{"a.psd", "--memory-budget"}, 0, 0, "option '--memory-budget' needs a value"},
  };
  for (const Case& c : cases) {
    const ParsedArguments p = parseConvertArguments(c.args);
    const std::string where = ::testing::PrintToString(c.args);
    EXPECT_EQ(p.error, c.error) << where;
    if (!c.error.empty()) continue;
    EXPECT_EQ(p.arguments.maxPixels, c.maxPixels) << where;
    EXPECT_EQ(p.arguments.memoryBudgetMb, c.budgetMb) << where;
  }
}

TEST(ProgressLine, ShowsCountTimeLeftAndFileWithinTheWidth) {
  EXPECT_EQ(formatDuration(0), "0:00");
  EXPECT_EQ(formatDuration(7.4), "0:07");
  EXPECT_EQ(formatDuration(750), "12:30");
  EXPECT_EQ(formatDuration(3723), "1:02:03");

  ProgressState s{0, 40, "holiday/beach.psd", 3};
  EXPECT_EQ(formatProgressLine(s, 80), "[....................]  0/40  --:-- left  holiday/beach.psd");
  s.done = 10;
  s.elapsedSeconds = 20;  // 2 s a file, 30 files to go
  EXPECT_EQ(formatProgressLine(s, 80), "[#####...............]  10/40  1:00 left  holiday/beach.psd");
  // A narrow terminal keeps the end of the file name, and never the last column.
  EXPECT_EQ(formatProgressLine(s, 50), "[#####...............]  10/40  1:00 left  ....psd");
  EXPECT_EQ(formatProgressLine(s, 20).size(), 19u);
  s.done = 40;
  EXPECT_EQ(formatProgressLine(s, 80).substr(0, 36), "[####################]  40/40  0:00 ");
}

using converttest::TempFolder;

TEST(SourceCollector, WalksFoldersForPhotoshopFilesInAnyCase) {
  TempFolder t("collect");
  for (const char* f : {"b.psd", "a.PSD", "sub/c.Psb", "sub/deeper/d.psb", "notes.txt", "e.psd.bak", "sub/f.png"})
    t.touch(f);
  fs::create_directories(t.path / "empty");
  fs::create_directory_symlink(t.path, t.path / "sub" / "loop");  // must not be followed

  const CollectedSources found = collectSources({t.path.string(), (t.path / "b.psd").string(),
                                                 (t.path / "notes.txt").string(), (t.path / "missing.psd").string()});
  std::vector<std::string> names;
  for (const auto& d : found.documents) {
    names.push_back(fs::relative(d.path, t.path).string());
    // Results keep the folders below the argument a document was found in.
    EXPECT_EQ(d.searchedFolder, d.path.extension() == ".txt" ? fs::path() : t.path) << d.path;
  }
  // Sorted per folder walk; b.psd given again is not repeated; a file named
  // on the command line is taken whatever its extension.
  EXPECT_EQ(names, (std::vector<std::string>{"a.PSD", "b.psd", "sub/c.Psb", "sub/deeper/d.psb", "notes.txt"}));
  ASSERT_EQ(found.problems.size(), 1u);
  EXPECT_EQ(found.problems[0].path, (t.path / "missing.psd").string());
  EXPECT_EQ(found.problems[0].reason, "no such file or folder");
}

TEST(PlanResults, PutsResultsBesideSourcesOrInTheFolderAndRefusesClashes) {
  const std::vector<FoundDocument> docs = {{"x/a.psb", {}}, {"x/a.psd", {}}, {"y/a.psd", {}}, {"y/b.psd", {}}};
  const auto converted = [](const std::vector<PlannedDocument>& plan) {
    std::vector<fs::path> results;
    for (const auto& e : plan)
      if (e.disposition == Disposition::Convert) results.push_back(e.job.destination);
    return results;
  };
  const std::vector<PlannedDocument> beside = planResults(docs, {});
  ASSERT_EQ(beside.size(), 4u);
  EXPECT_EQ(converted(beside), (std::vector<fs::path>{"x/a.png", "y/a.png", "y/b.png"}));
  EXPECT_EQ(beside[1].disposition, Disposition::Collision);
  EXPECT_EQ(beside[1].job.source, fs::path("x/a.psd"));
  EXPECT_EQ(beside[1].reason, "its result \"x/a.png\" is already the result of \"x/a.psb\"");

  const std::vector<PlannedDocument> together = planResults(docs, {"out", false});
  EXPECT_EQ(converted(together), (std::vector<fs::path>{"out/a.png", "out/b.png"}));
}
