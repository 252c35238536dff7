#pragma once
// Runs the real tessavane-convert in a temporary folder for one test and
// reads back its exit code, its output and the files it leaves behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace converttest {

struct RunResult {
  int exitCode = -1;
  std::string out, err;
};

inline std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string readText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ConvertProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("tessavane_cli_" + std::to_string(::getpid()) + "_" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "docs");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs the program in the documents folder with `input` on its standard
  // input; output goes to files so it is not a terminal (no progress bar).
  RunResult run(const std::vector<std::string>& args, const std::string& input = "") {
    const std::filesystem::path inputFile = dir_ / "in.txt";
    std::ofstream(inputFile, std::ios::binary) << input;
    std::string cmd = "cd " + quote((dir_ / "docs").string()) + " && " + commandPrefix_ +
                      quote(TESSAVANE_BIN_DIR "/tessavane-convert");
    for (const auto& a : args) cmd += " " + quote(a);
    cmd += " >" + quote((dir_ / "out.txt").string()) + " 2>" + quote((dir_ / "err.txt").string()) + " <" +
           quote(inputFile.string());
    const int status = std::system(cmd.c_str());
    std::filesystem::remove(inputFile);
    RunResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readText(dir_ / "out.txt");
    r.err = readText(dir_ / "err.txt");
    return r;
  }

  // Words run before the program on its command line (another user's id).
  void setCommandPrefix(const std::string& prefix) { commandPrefix_ = prefix + " "; }

  std::filesystem::path docs() const { return dir_ / "docs"; }
  std::filesystem::path dir() const { return dir_; }

  // Every file below `folder`, relative to it.
  static std::set<std::string> filesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
      if (e.is_regular_file()) names.insert(std::filesystem::relative(e.path(), folder).string());
    return names;
  }

 private:
  std::filesystem::path dir_;
  std::string commandPrefix_;
};

}  // namespace converttest
