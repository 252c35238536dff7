// A result that is still being written when the process is told to end is
// removed, not left beside the user's files.
#include "engine/io/unfinished_files.h"
#include "engine/io/replacing_file.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string tempFolder() {
  char pattern[] = "/tmp/unfinished-XXXXXX";
  const char* made = ::mkdtemp(pattern);
  return made ? made : "";
}

TEST(UnfinishedFiles, TerminationRemovesTheTemporaryFileOnly) {
  const std::string folder = tempFolder();
  ASSERT_FALSE(folder.empty());
  const std::string destination = folder + "/result.png";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    engine::removeUnfinishedFilesOnTermination();
    engine::ReplacingFile file(destination, 0, 0);
    const std::string temporary = file.temporaryPath();
    (void)!::write(ready[1], temporary.c_str(), temporary.size());
    ::pause();  // terminated here, in the middle of "writing"
    std::_Exit(0);
  }
  ::close(ready[1]);
  char buffer[4096] = {};
  const ssize_t n = ::read(ready[0], buffer, sizeof buffer - 1);
  ASSERT_GT(n, 0);
  const std::string temporary(buffer, static_cast<size_t>(n));
  EXPECT_TRUE(exists(temporary));

  ::kill(child, SIGTERM);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_FALSE(exists(temporary));
  EXPECT_FALSE(exists(destination));
  std::filesystem::remove_all(folder);
}

// However many results are being written at once (-j allows hundreds), each
// termination signal removes every one of them.
TEST(UnfinishedFiles, EverySignalRemovesEveryTemporaryFileWhateverTheirNumber) {
  constexpr int kFiles = 300;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    const std::string folder = tempFolder();
    ASSERT_FALSE(folder.empty());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      engine::removeUnfinishedFilesOnTermination();
      std::vector<std::unique_ptr<engine::ReplacingFile>> files;
      for (int i = 0; i < kFiles; ++i)
        files.push_back(std::make_unique<engine::ReplacingFile>(folder + "/r" + std::to_string(i) + ".png", 0, 0));
      (void)!::write(ready[1], "x", 1);
      ::pause();
      std::_Exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
              kFiles);
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    std::filesystem::remove_all(folder);
  }
}

TEST(UnfinishedFiles, CommittedFilesAreForgotten) {
  const std::string folder = tempFolder();
  ASSERT_FALSE(folder.empty());
  const std::string destination = folder + "/done.png";
  std::string temporary;
  {
    engine::ReplacingFile file(destination, 0, 0);
    temporary = file.temporaryPath();
    file.commit();
  }
  // A later file that happens to get the same name is not the cleanup's to
  // remove once the first one was renamed into place.
  {
    std::FILE* later = std::fopen(temporary.c_str(), "w");
    ASSERT_NE(later, nullptr);
    std::fclose(later);
  }
  engine::removeUnfinishedFilesNow();
  EXPECT_TRUE(exists(destination));
  EXPECT_TRUE(exists(temporary));
  std::filesystem::remove_all(folder);
}

}  // namespace

// Results written on several threads at once (the command line converts
// files in parallel): each commit forgets only its own temporary file, so
// the cleanup leaves every result alone and still finds the file being
// written. scripts/race-check runs this under ThreadSanitizer, where
// threads that read each other's entries fail it.
TEST(UnfinishedFiles, ResultsWrittenOnSeveralThreadsForgetOnlyTheirOwn) {
  const std::string folder = tempFolder();
  ASSERT_FALSE(folder.empty());
  constexpr int kThreads = 4, kFilesEach = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&folder, t] {
      for (int i = 0; i < kFilesEach; ++i) {
        engine::ReplacingFile file(folder + "/" + std::to_string(t) + "-" + std::to_string(i) + ".png", 0, 0);
        file.commit();
      }
    });
  auto unfinished = std::make_unique<engine::ReplacingFile>(folder + "/unfinished.png", 0, 0);
  for (auto& thread : threads) thread.join();
  engine::removeUnfinishedFilesNow();
  EXPECT_FALSE(exists(unfinished->temporaryPath()));
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kFilesEach; ++i)
      EXPECT_TRUE(exists(folder + "/" + std::to_string(t) + "-" + std::to_string(i) + ".png")) << t << "-" << i;
  unfinished.reset();
  std::filesystem::remove_all(folder);
}
