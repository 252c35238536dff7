// A folder results cannot be written into is told once, and the rest of its
// documents are skipped for that reason: judged by a fake folder in the
// batch (so also where the tests run as root, whom permissions do not stop),
// and by the real program on a read-only folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "convert_program.h"
#include "temp_tree.h"
#include "tiny_psd.h"
#include "tools/convert/batch_converter.h"
#include "tools/convert/unwritable_folders.h"

namespace fs = std::filesystem;
using namespace convert_cli;
using converttest::ConvertProgram;
using converttest::readText;
using converttest::RunResult;
using converttest::TempFolder;

namespace {

// A probe that answers `error` for every folder and notes the folders asked.
UnwritableFolders::Probe fakeProbe(int error, std::vector<fs::path>& asked) {
  return [error, &asked](const fs::path& folder) {
    asked.push_back(folder);
    return error;
  };
}

}  // namespace

// The first document fails to write (its result's name is a folder, which
// stops root too); what the folder then answers decides the rest.
TEST(UnwritableFolders, TheFirstFailureInAFolderThatRefusesFilesSkipsItsOtherDocuments) {
  const struct {
    int error;
    bool theFoldersFault;
  } kCases[] = {{EACCES, true}, {EPERM, true}, {EROFS, true}, {ENOSPC, false}, {EIO, false}, {0, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.error == 0 ? std::string("writable") : std::strerror(c.error));
    TempFolder tree("unwritable_batch");
    const fs::path out = tree.path / "out";
    fs::create_directories(out / "a.png");
    std::vector<ConversionJob> jobs;
    for (const char* name : {"a", "b", "c"}) {
      testpsd::writeTinyRgbPsd(tree.path / (std::string(name) + ".psd"), 4, 3);
      jobs.push_back({tree.path / (std::string(name) + ".psd"), out / (std::string(name) + ".png")});
    }
    std::vector<fs::path> asked;
    UnwritableFolders folders(fakeProbe(c.error, asked));
    BatchOptions options;
    options.parallelFiles = 1;
    const std::vector<ConversionOutcome> outcomes = convertAll(jobs, options, {}, folders);

    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_FALSE(outcomes[0].converted);
    EXPECT_NE(outcomes[0].error.find("a.png"), std::string::npos) << outcomes[0].error;
    EXPECT_EQ(outcomes[0].skipped, "");
    EXPECT_EQ(asked, std::vector<fs::path>{out});
    if (c.theFoldersFault) {
      ASSERT_TRUE(outcomes[0].foundUnwritable.has_value());
      EXPECT_EQ(outcomes[0].foundUnwritable->folder, out);
      EXPECT_EQ(outcomes[0].foundUnwritable->reason, std::strerror(c.error));
      for (size_t i = 1; i < 3; ++i) {
        EXPECT_FALSE(outcomes[i].converted);
        EXPECT_EQ(outcomes[i].error, "");
        EXPECT_EQ(outcomes[i].skipped,
                  "results cannot be written into \"" + out.string() + "\": " + std::strerror(c.error));
        EXPECT_FALSE(outcomes[i].foundUnwritable.has_value());
        EXPECT_FALSE(fs::exists(jobs[i].destination));
      }
    } else {
      EXPECT_FALSE(outcomes[0].foundUnwritable.has_value());
      EXPECT_TRUE(outcomes[1].converted && outcomes[2].converted) << outcomes[1].error << outcomes[2].error;
    }
  }
}

// A document that cannot be opened fails on its own account: its folder is
// not in question.
TEST(UnwritableFolders, ADocumentThatCannotBeOpenedLeavesItsFolderUnjudged) {
  TempFolder tree("unwritable_unopened");
  std::ofstream(tree.path / "bad.psd") << "not a document";
  testpsd::writeTinyRgbPsd(tree.path / "good.psd", 4, 3);
  std::vector<fs::path> asked;
  UnwritableFolders folders(fakeProbe(EACCES, asked));
  BatchOptions options;
  options.parallelFiles = 1;
  const auto outcomes =
      convertAll({{tree.path / "bad.psd", tree.path / "bad.png"}, {tree.path / "good.psd", tree.path / "good.png"}},
                 options, {}, folders);
  EXPECT_FALSE(outcomes[0].converted);
  EXPECT_NE(outcomes[0].error, "");
  EXPECT_EQ(outcomes[0].skipped, "");
  EXPECT_TRUE(outcomes[1].converted) << outcomes[1].error;
  EXPECT_TRUE(asked.empty());
}

// A result folder yet to be made (--keep-folders) would be made in the
// nearest folder above it that exists: that folder is the one judged, and
// its other missing folders share the verdict, its existing ones do not.
TEST(UnwritableFolders, AFolderYetToBeMadeIsJudgedByTheFolderItWouldBeMadeIn) {
  TempFolder tree("unwritable_missing");
  const fs::path out = tree.path / "out";
  fs::create_directories(out / "existing");
  std::vector<fs::path> asked;
  UnwritableFolders folders(fakeProbe(EROFS, asked));

  EXPECT_EQ(folders.knownReason(out / "new" / "deeper" / "x.png"), "");
  const auto found = folders.examineFailure(out / "new" / "deeper" / "x.png");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->folder, out);
  EXPECT_EQ(asked, std::vector<fs::path>{out});
  EXPECT_NE(folders.knownReason(out / "other" / "y.png").find("\"" + out.string() + "\""), std::string::npos);
  EXPECT_NE(folders.knownReason(out / "y.png"), "");
  EXPECT_EQ(folders.knownReason(out / "existing" / "z.png"), "");
  // Told once: a later failure there is not a new finding, nor probed again.
  EXPECT_FALSE(folders.examineFailure(out / "z.png").has_value());
  EXPECT_EQ(asked.size(), 1u);
}

// The real program, on a folder whose permissions refuse new files. Root is
// not refused, so as root the program runs as the user "nobody".
TEST_F(ConvertProgram, AReadOnlyFolderIsToldOnceAndItsOtherDocumentsAreSkipped) {
  if (::geteuid() == 0) {
    if (std::system("setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null") != 0)
      GTEST_SKIP() << "running as root, whom permissions do not stop, and setpriv cannot run as another user";
    setCommandPrefix("setpriv --reuid=65534 --regid=65534 --clear-groups");
  }
  const fs::path reports = dir() / "reports";
  fs::create_directories(reports);
  fs::permissions(reports, fs::perms::all);
  for (const char* name : {"a", "b", "c"}) {
    testpsd::writeTinyRgbPsd(docs() / (std::string(name) + ".psd"), 5, 4);
    testpsd::writeTinyRgbPsd(docs() / "locked" / (std::string(name) + ".psd"), 5, 4);
  }
  testpsd::writeTinyRgbPsd(docs() / "tree" / "x" / "a.psd", 5, 4);
  testpsd::writeTinyRgbPsd(docs() / "tree" / "y" / "b.psd", 5, 4);
  testpsd::writeTinyRgbPsd(docs() / "tree" / "y" / "c.psd", 5, 4);
  fs::create_directories(docs() / "out");
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(docs() / "out", readOnly);
  fs::permissions(docs() / "locked", readOnly);

  const struct {
    std::vector<std::string> args;
    std::string folder;  // as the messages name it
  } kCases[] = {
      {{"-o", "out", "-j", "1", "a.psd", "b.psd", "c.psd"}, "out"},
      {{"-o", "out", "-j", "3", "a.psd", "b.psd", "c.psd"}, "out"},  // all three fail at once
      {{"-o", "out", "--keep-folders", "-j", "1", "tree"}, "out"},   // out/x and out/y would be made
      {{"-j", "2", "locked"}, "locked"},                             // beside the sources
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--report", (reports / "r.jsonl").string()});
    const RunResult r = run(args);
    EXPECT_EQ(r.exitCode, 1);
    // One line for the document that found it, one for the folder.
    std::vector<std::string> lines;
    std::istringstream err(r.err);
    for (std::string line; std::getline(err, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& l) {
                              return l.rfind("tessavane-convert: " + c.folder +
                                                 ": results cannot be written into "
                                                 "this folder (Permission denied)",
                                             0) == 0;
                            }),
              1)
        << r.err;
    EXPECT_NE(r.out.find("skipped 2 whose folder cannot be written; 1 failed"), std::string::npos) << r.out;

    std::istringstream report(readText(reports / "r.jsonl"));
    size_t failed = 0, skipped = 0;
    for (std::string line; std::getline(report, line);) {
      const auto record = nlohmann::json::parse(line);
      if (record["status"] == "failed") ++failed;
      if (record["status"] != "skipped") continue;
      ++skipped;
      EXPECT_NE(record["reason"].get<std::string>().find("\"" + c.folder + "\": Permission denied"), std::string::npos)
          << line;
    }
    EXPECT_EQ(failed, 1u);
    EXPECT_EQ(skipped, 2u);
  }
  EXPECT_EQ(filesIn(docs() / "out"), std::set<std::string>{});
  EXPECT_EQ(filesIn(docs() / "locked"), (std::set<std::string>{"a.psd", "b.psd", "c.psd"}));
  fs::permissions(docs() / "out", fs::perms::all);
  fs::permissions(docs() / "locked", fs::perms::all);
}
