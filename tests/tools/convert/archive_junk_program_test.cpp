// tessavane-convert over an archive unpacked from macOS: the metadata beside
// the documents is left out and counted, --exclude leaves out more, and the
// dry run says the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "convert_program.h"
#include "tiny_psd.h"

namespace fs = std::filesystem;
using converttest::ConvertProgram;
using converttest::RunResult;

TEST_F(ConvertProgram, MacOsMetadataIsSkippedAndCountedAndExcludeLeavesOutMore) {
  const std::string appleDouble("\x00\x05\x16\x07\x00\x02\x00\x00Mac OS X        ", 24);
  testpsd::writeTinyRgbPsd(docs() / "art" / "a.psd", 4, 3);
  testpsd::writeTinyRgbPsd(docs() / "art" / "._odd.psd", 4, 3);  // a real document with an odd name
  testpsd::writeTinyRgbPsd(docs() / "art" / "old" / "b.psd", 4, 3);
  std::ofstream(docs() / "art" / "._a.psd", std::ios::binary) << appleDouble;
  fs::create_directories(docs() / "art" / "__MACOSX" / "old");
  std::ofstream(docs() / "art" / "__MACOSX" / "._a.psd", std::ios::binary) << appleDouble;
  std::ofstream(docs() / "art" / "__MACOSX" / "old" / "._b.psd", std::ios::binary) << appleDouble;

  const RunResult plan = run({"--dry-run", "--exclude", "*/old/*", "art"});
  EXPECT_EQ(plan.exitCode, 0) << plan.err;
  EXPECT_NE(plan.out.find("Would convert 2 of 2 documents; skipped 2 macOS metadata files."), std::string::npos)
      << plan.out;

  const RunResult r = run({"--exclude", "*/old/*", "art"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("Converted 2 of 2 documents"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("; skipped 2 macOS metadata files."), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(docs() / "art" / "a.png"));
  EXPECT_TRUE(fs::exists(docs() / "art" / "._odd.png"));
  EXPECT_FALSE(fs::exists(docs() / "art" / "old" / "b.png"));
}
