#include "engine/png/file_sink.h"

#include "engine/base/error.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace fs = std::filesystem;

namespace {

fs::path tempFolder() {
  fs::path dir = fs::temp_directory_path() / ("tessavane_sink_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

std::vector<uint8_t> readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Small writes are gathered, large ones pass straight through; both must
// land in order, and a reused path is truncated first.
TEST(FileSink, WritesEveryByteInOrderAcrossBufferBoundaries) {
  const fs::path file = tempFolder() / "out.bin";
  { std::ofstream(file) << std::string(10000, 'x'); }
  std::vector<uint8_t> expected;
  std::mt19937 rng(1);
  {
    engine::FileSink sink(file.string(), 64);
    for (size_t size : {1, 5, 63, 64, 65, 0, 200, 3, 1000, 7}) {
      std::vector<uint8_t> block(size);
      for (auto& b : block) b = static_cast<uint8_t>(rng());
      sink.write(block.data(), block.size());
      expected.insert(expected.end(), block.begin(), block.end());
    }
    sink.close();
    EXPECT_EQ(sink.bytesWritten(), expected.size());
  }
  EXPECT_EQ(readAll(file), expected);
  fs::remove_all(file.parent_path());
}

TEST(FileSink, ReportsWhyAFileCannotBeWritten) {
  try {
    engine::FileSink sink("/nonexistent-folder/out.png");
    FAIL() << "opened a file in a missing folder";
  } catch (const engine::Error& e) {
    EXPECT_STREQ(e.what(), "Cannot write \"/nonexistent-folder/out.png\": No such file or directory.");
  }

  // /dev/full accepts the open and refuses every write, like a full disk; the
  // failure shows up when the buffer is written out, at the latest in close().
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  engine::FileSink sink("/dev/full", 16);
  const uint8_t bytes[8] = {};
  sink.write(bytes, sizeof bytes);
  try {
    sink.write(bytes, sizeof bytes);
    sink.write(bytes, sizeof bytes);
    sink.close();
    FAIL() << "a full device took the data";
  } catch (const engine::Error& e) {
    EXPECT_STREQ(e.what(), "Cannot write \"/dev/full\": No space left on device.");
  }
}
