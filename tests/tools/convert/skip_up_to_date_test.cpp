// --skip-up-to-date judges a result by what it was made from, not by clocks:
// the source's size, modification time and inode stamped on the result, the
// result's PNG signature, and (without extended attributes) a time rule that
// does not trust a result dated in the future.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <chrono>
#include <fstream>
#include <map>

#include "convert_program.h"
#include "temp_tree.h"
#include "tiny_psd.h"
#include "tools/convert/result_stamp.h"
#include "tools/convert/skip_rules.h"

using namespace convert_cli;
namespace fs = std::filesystem;
using converttest::ConvertProgram;
using converttest::readText;
using converttest::RunResult;
using converttest::TempFolder;

namespace {

constexpr const char* kSourceAttribute = "user.tessavane.source";

void writePng(const fs::path& path) {
  std::ofstream(path, std::ios::binary) << "\x89PNG\r\n\x1a\n and the rest of a picture";
}

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

bool keepsExtendedAttributes(const fs::path& file) {
  const char value = '1';
  if (::setxattr(file.c_str(), "user.tessavane.probe", &value, 1, 0) != 0) return false;
  ::removexattr(file.c_str(), "user.tessavane.probe");
  return true;
}

// A source, and its result stamped from it as it is now.
struct StampedPair {
  TempFolder folder{"skip_up_to_date"};
  fs::path source = folder.path / "doc.psd";
  fs::path result = folder.path / "doc.png";
  StampedPair() {
    writeText(source, "the document");
    writePng(result);
    stampResult(result, readSourceIdentity(source));
  }
};

}  // namespace

TEST(ResultStamp, TheSourceIdentityReadsBackAsWrittenAndNothingElseParses) {
  const SourceIdentity id{31480, 1700000000, 5, 123456789012};
  EXPECT_EQ(formatSourceIdentity(id), "size=31480 mtime=1700000000.000000005 inode=123456789012");
  EXPECT_EQ(parseSourceIdentity(formatSourceIdentity(id)), id);
  for (const char* bad :
       {"", "size=1 mtime=2.000000003 inode=", "size=1 mtime=2.3 inode=4", "size=1 mtime=2.0000000030 inode=4",
        "size=-1 mtime=2.000000003 inode=4", "size=1 mtime=2.000000003 inode=4 ", "size=1  mtime=2.000000003 inode=4",
        "size=1 mtime=99999999999999999999.000000003 inode=4", "0.1.0"})
    EXPECT_FALSE(parseSourceIdentity(bad).has_value()) << bad;
}

TEST(SkipUpToDate, AStampedResultIsUpToDateExactlyWhileItsSourceIsUnchanged) {
  StampedPair p;
  if (!keepsExtendedAttributes(p.result)) GTEST_SKIP() << "the temporary folder keeps no extended attributes";
  const auto now = fs::file_time_type::clock::now();
  const auto sourceTime = fs::last_write_time(p.source);

  // Unchanged: up to date whatever the result's own time says (results
  // copied without their times, a result made on a machine behind).
  fs::last_write_time(p.result, sourceTime - std::chrono::hours(1));
  EXPECT_TRUE(resultIsUpToDate(p.source, p.result));
  fs::last_write_time(p.result, now + std::chrono::hours(24));
  EXPECT_TRUE(resultIsUpToDate(p.source, p.result));

  // An edit after a result dated in the future.
  writeText(p.source, "the document, edited");
  EXPECT_FALSE(resultIsUpToDate(p.source, p.result));
}

TEST(SkipUpToDate, ASourceReplacedByAnotherFileOfTheSameTimeIsOutOfDate) {
  struct Case {
    const char* what;
    std::string replacement;
    bool sameInode;
  };
  for (const Case& c : {Case{"another file of another size", "another document, longer", false},
                        Case{"another file of the same size", "the other doc", false},
                        Case{"the same file rewritten to another size", "the document, longer", true}}) {
    StampedPair p;
    if (!keepsExtendedAttributes(p.result)) GTEST_SKIP() << "the temporary folder keeps no extended attributes";
    const auto sourceTime = fs::last_write_time(p.source);
    fs::last_write_time(p.result, sourceTime + std::chrono::seconds(1));
    if (c.sameInode) {
      writeText(p.source, c.replacement);
    } else {
      const fs::path other = p.folder.path / "other.psd";
      writeText(other, c.replacement);
      fs::rename(other, p.source);
    }
    fs::last_write_time(p.source, sourceTime);  // as `cp -p` or `rsync -t` leave it
    EXPECT_FALSE(resultIsUpToDate(p.source, p.result)) << c.what;
  }
}

TEST(SkipUpToDate, WithoutTheSourceStampTimesDecideButNotAResultDatedInTheFuture) {
  StampedPair p;
  const auto now = fs::file_time_type::clock::now();
  // No source stamp: a file system without extended attributes, or a result
  // an earlier version stamped with its version alone.
  ::removexattr(p.result.c_str(), kSourceAttribute);
  fs::last_write_time(p.source, now - std::chrono::hours(2));
  struct Case {
    std::chrono::seconds resultAfterNow;
    bool upToDate;
  };
  for (const Case& c : {Case{std::chrono::seconds(-3600), true}, Case{std::chrono::seconds(2), true},
                        Case{std::chrono::seconds(60), false}, Case{std::chrono::seconds(86400 * 365), false}}) {
    fs::last_write_time(p.result, now + c.resultAfterNow);
    EXPECT_EQ(resultIsUpToDate(p.source, p.result), c.upToDate) << c.resultAfterNow.count() << " s ahead";
  }
  // Older than its source stays out of date.
  fs::last_write_time(p.result, now - std::chrono::hours(3));
  EXPECT_FALSE(resultIsUpToDate(p.source, p.result));
}

TEST(SkipUpToDate, OnlyAPngIsEverUpToDate) {
  StampedPair p;
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(p.source, now - std::chrono::hours(2));
  for (const std::string& content : {std::string("the owner's notes"), std::string(), std::string("\x89PNG")}) {
    writeText(p.result, content);
    stampResult(p.result, readSourceIdentity(p.source));  // even one that bears our stamp
    fs::last_write_time(p.result, now - std::chrono::hours(1));
    EXPECT_FALSE(resultIsUpToDate(p.source, p.result)) << "content: " << content;
  }
}

TEST(SkipUpToDate, AMalformedSourceStampIsOutOfDate) {
  StampedPair p;
  if (!keepsExtendedAttributes(p.result)) GTEST_SKIP() << "the temporary folder keeps no extended attributes";
  fs::last_write_time(p.result, fs::last_write_time(p.source) + std::chrono::hours(1));
  for (const std::string& value : {std::string("size=1"), std::string(200, '7')}) {
    ASSERT_EQ(::setxattr(p.result.c_str(), kSourceAttribute, value.data(), value.size(), 0), 0);
    EXPECT_FALSE(resultIsUpToDate(p.source, p.result)) << value;
  }
}

TEST_F(ConvertProgram, SkipUpToDateConvertsAnEditMadeAfterAResultDatedInTheFuture) {
  testpsd::writeTinyRgbPsd(docs() / "a.psd", 4, 4, 1);
  const std::vector<std::string> args = {"--skip-up-to-date", "-o", "../out", "."};
  ASSERT_EQ(run(args).exitCode, 0);
  const fs::path result = dir() / "out" / "a.png";
  // A result written on a machine whose clock ran a day ahead.
  fs::last_write_time(result, fs::file_time_type::clock::now() + std::chrono::hours(24));
  const RunResult unchanged = run(args);
  EXPECT_NE(unchanged.out.find("Converted 0 of 1 document"), std::string::npos) << unchanged.out;

  testpsd::writeTinyRgbPsd(docs() / "a.psd", 5, 5, 2);
  const RunResult edited = run(args);
  EXPECT_EQ(edited.exitCode, 0) << edited.err;
  EXPECT_NE(edited.out.find("Converted 1 of 1 document"), std::string::npos) << edited.out;
  EXPECT_LT(fs::last_write_time(result), fs::file_time_type::clock::now() + std::chrono::hours(1));
}

TEST_F(ConvertProgram, SkipUpToDateConvertsASourceReplacedByAnotherOfTheSameTime) {
  testpsd::writeTinyRgbPsd(docs() / "a.psd", 4, 4, 1);
  const std::vector<std::string> args = {"--skip-up-to-date", "-o", "../out", "."};
  ASSERT_EQ(run(args).exitCode, 0);
  const fs::path result = dir() / "out" / "a.png";
  if (!keepsExtendedAttributes(result)) GTEST_SKIP() << "the temporary folder keeps no extended attributes";
  const std::string before = readText(result);

  const auto sourceTime = fs::last_write_time(docs() / "a.psd");
  testpsd::writeTinyRgbPsd(dir() / "other.psd", 6, 6, 3);
  fs::last_write_time(dir() / "other.psd", sourceTime);
  fs::rename(dir() / "other.psd", docs() / "a.psd");
  const RunResult r = run(args);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Converted 1 of 1 document"), std::string::npos) << r.out;
  EXPECT_NE(readText(result), before);
}

// Whatever the options, a file at the result's name that is not a PNG is the
// owner's: the document fails and the file is kept.
TEST_F(ConvertProgram, AFileThatIsNotAPngAtTheResultIsNeitherUpToDateNorReplaced) {
  for (const bool skipUpToDate : {true, false}) {
    testpsd::writeTinyRgbPsd(docs() / "a.psd", 4, 4, 1);
    fs::last_write_time(docs() / "a.psd", fs::file_time_type::clock::now() - std::chrono::hours(1));
    writeText(docs() / "a.png", "the owner's notes");
    std::vector<std::string> args = {"a.psd"};
    if (skipUpToDate) args.insert(args.begin(), "--skip-up-to-date");
    const RunResult r = run(args);
    EXPECT_EQ(r.exitCode, 1) << skipUpToDate << r.out;
    EXPECT_NE(r.err.find("a.png\": a file that is not a PNG picture is there"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("1 failed"), std::string::npos) << r.out;
    EXPECT_EQ(readText(docs() / "a.png"), "the owner's notes");
  }
}
