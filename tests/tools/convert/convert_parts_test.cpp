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
#include "tools/convert/source_collector.h"

using namespace convert_cli;
namespace fs = std::filesystem;

TEST(OutputName, DropsTheLastExtensionAndAddsPng) {
  const std::pair<const char*, const char*> cases[] = {
      {"photo.psd", "photo.png"}, {"photo.PSB", "photo.png"}, {"a.b.psd", "a.b.png"},
      {"name.", "name.png"},      {"README", ".png"},         {".psd", ".png"},
      {"..psd", "..png"},         {"photo.png", "photo.png"}, {"ünï cödé.psd", "ünï cödé.png"},
  };
  for (auto [source, expected] : cases) EXPECT_EQ(pngFileNameFor(source), expected) << source;

  EXPECT_EQ(pngPathFor("pics/holiday/a.b.psd", ""), fs::path("pics/holiday/a.b.png"));
  EXPECT_EQ(pngPathFor("pics/holiday/a.b.psd", "/out"), fs::path("/out/a.b.png"));
  EXPECT_EQ(pngPathFor("x.psd", ""), fs::path("x.png"));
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

namespace {

struct TempFolder {
  fs::path path;
  explicit TempFolder(const std::string& name)
      : path(fs::temp_directory_path() / ("tessavane_" + name + "_" + std::to_string(::getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempFolder() { fs::remove_all(path); }
  void touch(const fs::path& relative) const {
    fs::create_directories((path / relative).parent_path());
    std::ofstream(path / relative) << "x";
  }
};

}  // namespace

TEST(SourceCollector, WalksFoldersForPhotoshopFilesInAnyCase) {
  TempFolder t("collect");
  for (const char* f : {"b.psd", "a.PSD", "sub/c.Psb", "sub/deeper/d.psb", "notes.txt", "e.psd.bak", "sub/f.png"})
    t.touch(f);
  fs::create_directories(t.path / "empty");
  fs::create_directory_symlink(t.path, t.path / "sub" / "loop");  // must not be followed

  const CollectedSources found = collectSources({t.path.string(), (t.path / "b.psd").string(),
                                                 (t.path / "notes.txt").string(), (t.path / "missing.psd").string()});
  std::vector<std::string> names;
  for (const auto& p : found.documents) names.push_back(fs::relative(p, t.path).string());
  // Sorted per folder walk; b.psd given again is not repeated; a file named
  // on the command line is taken whatever its extension.
  EXPECT_EQ(names, (std::vector<std::string>{"a.PSD", "b.psd", "sub/c.Psb", "sub/deeper/d.psb", "notes.txt"}));
  ASSERT_EQ(found.problems.size(), 1u);
  EXPECT_EQ(found.problems[0].path, (t.path / "missing.psd").string());
  EXPECT_EQ(found.problems[0].reason, "no such file or folder");
}

TEST(PlanJobs, PutsResultsBesideSourcesOrInTheFolderAndRefusesClashes) {
  const std::vector<fs::path> docs = {"x/a.psb", "x/a.psd", "y/a.psd", "y/b.psd"};
  PlannedJobs beside = planJobs(docs, "");
  ASSERT_EQ(beside.jobs.size(), 3u);
  EXPECT_EQ(beside.jobs[0].destination, fs::path("x/a.png"));
  EXPECT_EQ(beside.jobs[1].destination, fs::path("y/a.png"));
  ASSERT_EQ(beside.clashes.size(), 1u);
  EXPECT_EQ(beside.clashes[0].first, "x/a.psd");
  EXPECT_EQ(beside.clashes[0].second, "not converted: its result \"x/a.png\" is already the result of \"x/a.psb\"");

  PlannedJobs together = planJobs(docs, "out");
  ASSERT_EQ(together.jobs.size(), 2u);
  EXPECT_EQ(together.jobs[1].destination, fs::path("out/b.png"));
  EXPECT_EQ(together.clashes.size(), 2u);
}
