// Results replace their destination whole: under a short temporary name
// whatever the result is called, never over an input of the process,
// keeping the permissions of the file they replace, and sweeping up the
// temporary files of writers that were killed outright.
#include "engine/io/replacing_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "engine/base/error.h"
#include "engine/io/protected_inputs.h"
#include "engine/io/stale_temporary_files.h"
#include "engine/io/temporary_names.h"
#include "engine/support/temp_folder.h"

namespace {

using enginetest::TempFolder;

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes `text` through a ReplacingFile and commits; the error text, or "".
std::string replace(const std::string& destination, const std::string& text, uint64_t device = 0, uint64_t inode = 0) {
  try {
    engine::ReplacingFile file(destination, device, inode);
    const int fd = file.releaseDescriptor();
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
    file.commit();
    return "";
  } catch (const engine::Error& error) {
    return error.what();
  }
}

TEST(ReplacingFile, NamesOfAnyLegalLengthAreWrittenUnderAShortTemporaryName) {
  TempFolder folder;
  std::string cjk;
  for (int i = 0; i < 78; ++i) cjk += "\xe5\x9b\xbe";  // 78 three-byte characters: 234 bytes
  const std::string kNames[] = {"a.png", cjk + ".png", std::string(251, 'n') + ".png"};
  for (const std::string& name : kNames) {
    SCOPED_TRACE(name.size());
    {
      engine::ReplacingFile file(folder.file(name), 0, 0);
      const std::string temporary = file.temporaryPath().substr(folder.path().string().size() + 1);
      EXPECT_LE(temporary.size(), 48u);
      const auto writer = engine::temporaryWriterOf(temporary);
      ASSERT_TRUE(writer.has_value()) << temporary;
      EXPECT_EQ(writer->pid, ::getpid());
    }
    EXPECT_EQ(replace(folder.file(name), "png"), "");
    EXPECT_EQ(readText(folder.file(name)), "png");
  }
}

TEST(ReplacingFile, NeverReplacesTheSourceOrAnotherProtectedInput) {
  TempFolder folder;
  writeText(folder.file("source.psd"), "source");
  writeText(folder.file("other.psd"), "other");
  ASSERT_EQ(::link(folder.file("source.psd").c_str(), folder.file("hardlink.png").c_str()), 0);
  ASSERT_EQ(::symlink(folder.file("other.psd").c_str(), folder.file("symlink.png").c_str()), 0);
  struct stat source {};
  ASSERT_EQ(::stat(folder.file("source.psd").c_str(), &source), 0);
  {
    const auto inputs = engine::protectInputFiles({folder.file("other.psd"), folder.file("missing.psd")});
    const struct {
      std::string destination;
      const char* refusal;
    } kCases[] = {
        {folder.file("source.psd"), "the source document itself"},
        {folder.file("hardlink.png"), "the source document itself"},
        {folder.file("other.psd"), "one of the documents being converted"},
        {folder.file("symlink.png"), "one of the documents being converted"},
        {folder.path().string(), "it is a folder"},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.destination);
      const std::string error = replace(c.destination, "png", source.st_dev, source.st_ino);
      EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    }
    EXPECT_EQ(readText(folder.file("source.psd")), "source");
    EXPECT_EQ(readText(folder.file("other.psd")), "other");
  }
  // Protection lasts as long as the tokens.
  EXPECT_EQ(replace(folder.file("other.psd"), "png"), "");
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"hardlink.png", "other.psd", "source.psd", "symlink.png"}));
}

TEST(ReplacingFile, KeepsThePermissionsOfTheFileItReplaces) {
  TempFolder folder;
  const std::string kept = folder.file("kept.png"), fresh = folder.file("fresh.png");
  writeText(kept, "old");
  ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
  EXPECT_EQ(replace(kept, "new"), "");
  EXPECT_EQ(replace(fresh, "new"), "");
  struct stat st {};
  ASSERT_EQ(::stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(readText(kept), "new");
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}

TEST(TemporaryNames, OnlyTheProgramsOwnNamesTellTheirWriter) {
  const std::string host = engine::thisHostTag();
  const struct {
    std::string name;
    int64_t pid;  // 0: not one of ours
  } kCases[] = {
      {".tessavane-" + host + "-4242-7.part", 4242},
      {".tessavane-0123abcd-1-0.part", 1},
      {".tessavane-" + host + "-4242-7.part.png", 0},
      {".tessavane-" + host + "-42x-7.part", 0},
      {".tessavane-" + host + "-4242.part", 0},
      {".tessavane-ABCDEF01-4242-7.part", 0},
      {".tessavane-abc-4242-7.part", 0},
      {".photo.png.4242-1-123456.part", 0},
      {"photo.png", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto writer = engine::temporaryWriterOf(c.name);
    EXPECT_EQ(writer.has_value(), c.pid != 0);
    if (writer) {
      EXPECT_EQ(writer->pid, c.pid);
    }
  }
  EXPECT_NE(engine::nextTemporaryName(), engine::nextTemporaryName());
}

pid_t deadProcessId() {
  const pid_t child = ::fork();
  if (child == 0) std::_Exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(StaleTemporaryFiles, OnlyThoseOfThisMachinesDeadWritersAreRemoved) {
  TempFolder folder;
  const std::string host = engine::thisHostTag();
  const std::string otherHost = host == "00000000" ? "11111111" : "00000000";
  const std::string dead = std::to_string(deadProcessId());
  const std::string alive = std::to_string(::getppid());
  const std::string stale = ".tessavane-" + host + "-" + dead + "-0.part";
  const std::string kept[] = {
      ".tessavane-" + host + "-" + alive + "-0.part",                       // writer still running
      ".tessavane-" + host + "-" + std::to_string(::getpid()) + "-0.part",  // this process's own
      ".tessavane-" + otherHost + "-" + dead + "-0.part",                   // another machine's
      "dead-" + dead + ".part",                                             // not one of ours
  };
  writeText(folder.file(stale), "x");
  for (const std::string& name : kept) writeText(folder.file(name), "x");
  ASSERT_EQ(::mkdir(folder.file(".tessavane-" + host + "-" + dead + "-1.part").c_str(), 0700), 0);
  // Names like those earlier versions gave their temporary files are an
  // owner's now: kept however old, whatever process id they hold.
  const std::string earlierStyle[] = {".notes.txt.999999-1-2.part", ".photo.png." + dead + "-0-123.part"};
  const timespec threeDaysAgo[2] = {{::time(nullptr) - 3 * 24 * 3600, 0}, {::time(nullptr) - 3 * 24 * 3600, 0}};
  for (const std::string& name : earlierStyle) {
    writeText(folder.file(name), "an owner's notes");
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.file(name).c_str(), threeDaysAgo, 0), 0);
  }

  EXPECT_EQ(engine::removeStaleTemporaryFiles(folder.path().string()), 1);
  EXPECT_FALSE(std::filesystem::exists(folder.file(stale)));
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(folder.file(name))) << name;
  for (const std::string& name : earlierStyle) EXPECT_EQ(readText(folder.file(name)), "an owner's notes") << name;

  // Writing a result into a folder sweeps it first.
  writeText(folder.file(stale), "x");
  EXPECT_EQ(replace(folder.file("result.png"), "png"), "");
  EXPECT_FALSE(std::filesystem::exists(folder.file(stale)));
}

}  // namespace
