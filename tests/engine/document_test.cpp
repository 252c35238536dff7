// Document::open and saveAsPng: what a user sees for good and bad files and
// destinations.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/document.h"
#include "engine/support/temp_folder.h"
#include "psd_writer/psd_builder.h"

namespace enginetest {

using psdwriter::PsdBuilder;
using psdwriter::versionInfoResource;
using psdwriter::writeFile;

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string smallDocument(const TempFolder& dir, const std::string& name = "doc.psd") {
  PsdBuilder b;
  b.width = 5;
  b.height = 3;
  b.compression = 1;
  b.fillPattern();
  return writeFile(dir.file(name), b.build());
}

// Runs `action` and returns the Error's message ("" when nothing was thrown).
template <typename F>
std::string errorOf(F action) {
  try {
    action();
  } catch (const engine::Error& e) {
    return e.what();
  }
  return "";
}

TEST(Document, SavesPngAndReplacesAnExistingResult) {
  TempFolder dir;
  const std::string src = smallDocument(dir);
  auto doc = engine::Document::open(src);
  EXPECT_EQ(doc->info().width, 5u);
  EXPECT_EQ(doc->info().mode, engine::ColorMode::Rgb);
  writeFile(dir.file("out.png"), {'o', 'l', 'd'});
  EXPECT_TRUE(doc->saveAsPng(dir.file("out.png")).empty());
  const auto png = readAll(dir.file("out.png"));
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
            (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}));
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"doc.psd", "out.png"}));

  engine::SaveOptions interlaced;
  interlaced.interlaced = true;
  doc->saveAsPng(dir.file("interlaced.png"), interlaced);
  const auto adam7 = readAll(dir.file("interlaced.png"));
  ASSERT_GT(adam7.size(), 29u);
  EXPECT_EQ(adam7[28], 1);  // IHDR interlace method
}

TEST(Document, RefusesToWriteOverTheSourceUnderAnyName) {
  TempFolder dir;
  const std::string src = smallDocument(dir);
  const auto original = readAll(src);
  fs::create_hard_link(src, dir.file("hardlink.png"));
  fs::create_symlink(src, dir.file("symlink.png"));
  auto doc = engine::Document::open(src);
  for (const std::string& dest : {src, dir.file("hardlink.png"), dir.file("symlink.png"), dir.file("./doc.psd")}) {
    SCOPED_TRACE(dest);
    EXPECT_NE(errorOf([&] { doc->saveAsPng(dest); }).find("source document itself"), std::string::npos);
  }
  EXPECT_EQ(readAll(src), original);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"doc.psd", "hardlink.png", "symlink.png"}));
}

TEST(Document, ExplainsDestinationsThatCannotBeWritten) {
  TempFolder dir;
  auto doc = engine::Document::open(smallDocument(dir));
  EXPECT_NE(errorOf([&] { doc->saveAsPng(dir.file("missing/out.png")); }).find("does not exist"), std::string::npos);
  fs::create_directory(dir.file("folder.png"));
  EXPECT_NE(errorOf([&] { doc->saveAsPng(dir.file("folder.png")); }).find("is a folder"), std::string::npos);
  if (::geteuid() != 0) {  // permissions do not stop root
    fs::create_directory(dir.file("locked"));
    fs::permissions(dir.file("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_NE(errorOf([&] { doc->saveAsPng(dir.file("locked/out.png")); }).find("permission"), std::string::npos);
    fs::permissions(dir.file("locked"), fs::perms::owner_all);
  }
  for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().extension(), entry.is_directory() ? entry.path().extension() : fs::path(".psd"))
        << "left behind: " << entry.path();
}

TEST(Document, ExplainsFilesThatCannotBeOpened) {
  TempFolder dir;
  writeFile(dir.file("text.psd"), {'h', 'e', 'l', 'l', 'o'});
  writeFile(dir.file("empty.psd"), {});
  struct Case {
    std::string path, expected;
  } cases[] = {
      {dir.file("nothing.psd"), "does not exist"},
      {dir.file("text.psd"), "not a Photoshop document"},
      {dir.file("empty.psd"), "empty"},
      {dir.path().string(), "is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_NE(errorOf([&] { engine::Document::open(c.path); }).find(c.expected), std::string::npos);
  }
}

TEST(Document, ConvertsTheFiftySevenChannelsTheEditorWrites) {
  // 56 channels (RGB and 53 alpha channels) plus the merged transparency.
  TempFolder dir;
  PsdBuilder b;
  b.width = 4;
  b.height = 2;
  b.channels = 57;
  b.compression = 1;
  b.layerSection = true;
  b.layerCount = -1;
  b.fillPattern();
  const std::string src = writeFile(dir.file("many.psd"), b.build());
  auto doc = engine::Document::open(src);
  EXPECT_EQ(doc->info().channels, 57);
  EXPECT_TRUE(doc->info().hasMergedTransparency);
  EXPECT_TRUE(doc->saveAsPng(dir.file("many.png")).empty());
  EXPECT_GT(fs::file_size(dir.file("many.png")), 8u);
}

// The PNG writer's strips count against the conversion's memory budget:
// one with no room for a single strip fails, saying what needed the memory,
// and leaves no file.
TEST(Document, ABudgetTooSmallForTheWritersStripsFailsAndWritesNothing) {
  TempFolder dir;
  PsdBuilder b;
  b.width = 1000;
  b.height = 1000;
  b.fillPattern();
  auto doc = engine::Document::open(writeFile(dir.file("doc.psd"), b.build()));
  engine::SaveOptions options;
  options.threads = 2;
  options.memoryBudget = uint64_t{1} << 20;
  const std::string message = errorOf([&] { doc->saveAsPng(dir.file("out.png"), options); });
  EXPECT_NE(message.find("the PNG writer's strips"), std::string::npos) << message;
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"doc.psd"});
  options.memoryBudget = uint64_t{16} << 20;  // the least the command line allows
  EXPECT_TRUE(doc->saveAsPng(dir.file("out.png"), options).empty());
}

TEST(Document, RefusesDocumentsWithoutARealCompositeAndWritesNothing) {
  TempFolder dir;
  PsdBuilder b;
  b.resources.push_back({1057, versionInfoResource(false)});
  b.fillPattern();
  auto doc = engine::Document::open(writeFile(dir.file("flat.psd"), b.build()));
  EXPECT_EQ(doc->info().hasRealMergedData, false);
  const std::string message = errorOf([&] { doc->saveAsPng(dir.file("out.png")); });
  EXPECT_NE(message.find("maximum compatibility"), std::string::npos) << message;
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"flat.psd"});
}

// A pipe has no end to trust and opening one waits for a writer: it is
// refused by its type at once, even with a writer ready.
TEST(Document, RefusesAPipeAtOnce) {
  TempFolder dir;
  const std::string fifo = dir.file("doc.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string message = errorOf([&] { engine::Document::open(fifo); });
  EXPECT_NE(message.find("it is a named pipe"), std::string::npos) << message;
}

}  // namespace
}  // namespace enginetest
