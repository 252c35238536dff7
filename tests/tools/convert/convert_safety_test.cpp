// tessavane-convert when names, files and signals work against it: a run
// never replaces one of its own documents, any legal result name is
// written, sources that are not files are refused at once, and no temporary
// file outlives a signal (nor, after kill -9, the next run).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/temporary_names.h"
#include "tiny_psd.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program started in `folder` with its error output in folder/../err.txt.
class ProgramRun {
 public:
  ProgramRun(const fs::path& folder, const std::vector<std::string>& args)
      : errPath_(folder.parent_path() / "err.txt") {
    std::vector<std::string> argv{TESSAVANE_BIN_DIR "/tessavane-convert"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (auto& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    EXPECT_EQ(::posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, pointers.data(), environ), 0);
    fs::current_path(before);
    posix_spawn_file_actions_destroy(&actions);
  }
  pid_t pid() const { return pid_; }
  // The exit status as waitpid gives it.
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    return status;
  }
  std::string err() const { return readText(errPath_); }

 private:
  pid_t pid_ = -1;
  fs::path errPath_;
};

std::vector<std::string> temporaryFilesIn(const fs::path& folder) {
  std::vector<std::string> found;
  std::error_code missing;
  for (const auto& e : fs::directory_iterator(folder, missing))
    if (e.path().extension() == ".part") found.push_back(e.path().filename().string());
  return found;
}

class ConvertSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tessavane-safety-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    fs::create_directory(docs());
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path docs() const { return folder_ / "docs"; }

 private:
  fs::path folder_;
};

TEST_F(ConvertSafety, NoResultReplacesADocumentOfTheSameRun) {
  testpsd::writeTinyRgbPsd(docs() / "a.psd", 6, 4, 1);
  testpsd::writeTinyRgbPsd(docs() / "a.png", 6, 4, 2);  // a document too, whatever its name
  const std::string before = readText(docs() / "a.png");
  ProgramRun run(docs(), {"a.psd", "a.png"});
  const int status = run.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_EQ(readText(docs() / "a.png"), before);
  EXPECT_NE(run.err().find("one of the documents being converted"), std::string::npos) << run.err();
}

TEST_F(ConvertSafety, TheReportIsNeverADocumentOfTheRunUnderAnyName) {
  testpsd::writeTinyRgbPsd(docs() / "a.psd", 6, 4, 1);
  const std::string before = readText(docs() / "a.psd");
  fs::create_hard_link(docs() / "a.psd", docs() / "hard.json");
  fs::create_symlink("a.psd", docs() / "soft.json");
  for (const char* report : {"hard.json", "soft.json", "./a.psd"}) {
    SCOPED_TRACE(report);
    ProgramRun run(docs(), {"--report", report, "-o", "out", "a.psd"});
    const int status = run.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    EXPECT_NE(run.err().find("would replace \"a.psd\""), std::string::npos) << run.err();
    EXPECT_EQ(readText(docs() / "a.psd"), before);
    EXPECT_FALSE(fs::exists(docs() / "out"));
  }
}

TEST_F(ConvertSafety, ResultNamesOfAnyLegalLengthAreWrittenAndSpecialFilesRefused) {
  std::string cjk;
  for (int i = 0; i < 78; ++i) cjk += "\xe5\x9b\xbe";
  const std::string longest(251, 'n');
  testpsd::writeTinyRgbPsd(docs() / (cjk + ".psd"), 5, 5);
  testpsd::writeTinyRgbPsd(docs() / (longest + ".psd"), 5, 5);
  ProgramRun run(docs(), {"-o", "out", cjk + ".psd", longest + ".psd", "/dev/zero"});
  const int status = run.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_TRUE(fs::exists(docs() / "out" / (cjk + ".png"))) << run.err();
  EXPECT_TRUE(fs::exists(docs() / "out" / (longest + ".png"))) << run.err();
  EXPECT_NE(run.err().find("/dev/zero: The file /dev/zero cannot be read: it is a device"), std::string::npos)
      << run.err();
}

// The order of the system calls that publish a result, as strace sees them:
// the temporary file flushed, renamed over the destination, the folder
// flushed, and the replaced file's permission bits kept.
TEST_F(ConvertSafety, AResultIsFlushedBeforeItsRenameAndItsFolderAfter) {
  testpsd::writeTinyRgbPsd(docs() / "a.psd", 40, 30);
  fs::create_directory(docs() / "out");
  std::ofstream(docs() / "out" / "a.png", std::ios::binary) << "\x89PNG\r\n\x1a\nan earlier result";
  fs::permissions(docs() / "out" / "a.png", fs::perms(0640));
  const fs::path trace = docs().parent_path() / "trace.txt";
  const std::string command = "cd '" + docs().string() + "' && strace -f -y -e trace=fsync,rename -o '" +
                              trace.string() + "' " TESSAVANE_BIN_DIR "/tessavane-convert -o out a.psd >/dev/null 2>&1";
  if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace cannot run here";
  ASSERT_EQ(std::system(command.c_str()), 0);

  std::ifstream in(trace);
  std::vector<std::string> calls;  // "fsync file", "rename", "fsync folder"
  for (std::string line; std::getline(in, line);) {
    if (line.find("rename(") != std::string::npos && line.find("\"out/a.png\")") != std::string::npos) {
      calls.push_back("rename");
    } else if (line.find("fsync(") != std::string::npos && line.find(".part>") != std::string::npos) {
      calls.push_back("fsync file");
    } else if (line.find("fsync(") != std::string::npos && line.find("/out>") != std::string::npos) {
      calls.push_back("fsync folder");
    }
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"fsync file", "rename", "fsync folder"})) << readText(trace);
  EXPECT_EQ(fs::status(docs() / "out" / "a.png").permissions(), fs::perms(0640));
  EXPECT_NE(readText(docs() / "out" / "a.png"), "old");
}

// Waits until a temporary file shows up in `folder` (the run is writing).
bool writingStarted(const fs::path& folder) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!temporaryFilesIn(folder).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

TEST_F(ConvertSafety, SignalsLeaveNoTemporaryFileAndTheNextRunSweepsUpAfterKill) {
  for (int i = 0; i < 24; ++i)
    testpsd::writeTinyRgbPsd(docs() / ("doc" + std::to_string(i) + ".psd"), 1200, 1200, static_cast<uint8_t>(i));
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(signal);
    ProgramRun run(docs(), {"-j", "24", "-o", "out", "."});
    if (!writingStarted(docs() / "out")) {
      run.wait();
      GTEST_SKIP() << "the run ended before a result was being written";
    }
    ::kill(run.pid(), signal);
    const int status = run.wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    if (signal != SIGKILL) {
      EXPECT_EQ(temporaryFilesIn(docs() / "out"), std::vector<std::string>{});
    } else {
      EXPECT_FALSE(temporaryFilesIn(docs() / "out").empty()) << "kill -9 is expected to leave files behind";
    }
  }
  // Whatever kill -9 left behind goes with the next run into that folder.
  ProgramRun next(docs(), {"-o", "out", "doc0.psd"});
  EXPECT_TRUE(WIFEXITED(next.wait()));
  EXPECT_EQ(temporaryFilesIn(docs() / "out"), std::vector<std::string>{});
}

pid_t deadProcessId() {
  const pid_t child = ::fork();
  if (child == 0) std::_Exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// What kill -9 leaves in a folder goes with the next run that names that
// folder for its results, also when that run writes nothing there; an
// owner's file that merely looks like a temporary one stays.
TEST_F(ConvertSafety, RunsThatWriteNothingStillSweepUpAfterAKilledRun) {
  testpsd::writeTinyRgbPsd(docs() / "a.psd", 6, 4, 1);
  for (const std::vector<std::string>& first : {std::vector<std::string>{"-o", "out", "a.psd"}, {"a.psd"}})
    ASSERT_EQ(ProgramRun(docs(), first).wait(), 0);
  const std::string leftover =
      ".tessavane-" + engine::thisHostTag() + "-" + std::to_string(deadProcessId()) + "-0.part";
  const std::string owners = ".notes.txt.999999-1-2.part";
  const struct {
    std::vector<std::string> args;
    const char* folder;
  } kCases[] = {
      {{"--dry-run", "-o", "out", "a.psd"}, "out"},
      {{"--no-clobber", "-o", "out", "a.psd"}, "out"},
      {{"--skip-up-to-date", "-o", "out", "a.psd"}, "out"},
      {{"--no-clobber", "a.psd"}, "."},  // results beside their sources
      {{"--dry-run", "a.psd"}, "."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const fs::path folder = docs() / c.folder;
    const std::string result = readText(folder / "a.png");
    std::ofstream(folder / leftover) << "the unfinished result of a killed run";
    std::ofstream(folder / owners) << "an owner's notes";
    const int status = ProgramRun(docs(), c.args).wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(fs::exists(folder / leftover));
    EXPECT_EQ(readText(folder / owners), "an owner's notes");
    EXPECT_EQ(readText(folder / "a.png"), result);
  }
}

}  // namespace
