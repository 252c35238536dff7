// tessavane-convert: Photoshop documents to PNG from the command line.
// See convertUsage() (or --help) for what it does; the work is in the files
// beside this one, this file only wires them to the terminal.
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>

#include "engine/io/unfinished_files.h"
#include "engine/reuse_freed_memory.h"
#include "tools/convert/batch_converter.h"
#include "tools/convert/convert_arguments.h"
#include "tools/convert/parsed_arguments.h"
#include "tools/convert/progress_line.h"
#include "tools/convert/source_collector.h"

namespace fs = std::filesystem;
using namespace convert_cli;

namespace {

constexpr const char* kProgram = "tessavane-convert";

size_t terminalColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

// Everything written to the error output goes through here, so a message
// never lands in the middle of the progress line.
class Console {
 public:
  explicit Console(bool showProgress) : showProgress_(showProgress) {}

  void failure(const std::string& file, const std::string& reason) { message(file + ": " + reason); }
  void warning(const std::string& file, const std::string& text) { message("warning: " + file + ": " + text); }

  void progress(const ProgressState& state) {
    if (!showProgress_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string line = formatProgressLine(state, terminalColumns());
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
    std::fflush(stderr);
    lineShown_ = true;
  }

  void clearProgress() {
    std::lock_guard<std::mutex> lock(mutex_);
    clearLine();
  }

 private:
  void message(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    clearLine();
    std::fprintf(stderr, "%s: %s\n", kProgram, text.c_str());
    std::fflush(stderr);
  }
  void clearLine() {
    if (!lineShown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    lineShown_ = false;
  }

  bool showProgress_;
  bool lineShown_ = false;
  std::mutex mutex_;
};

int usageError(const std::string& error) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram, error.c_str(), kProgram);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  engine::reuseFreedMemory();
  // Ctrl-C or a kill while a result is written removes the unfinished file.
  engine::removeUnfinishedFilesOnTermination();
  const ParsedArguments parsed = parseConvertArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) return usageError(parsed.error);
  const ConvertArguments& args = parsed.arguments;
  if (args.help) {
    std::fputs(convertUsage().c_str(), stdout);
    return 0;
  }

  const auto startTime = std::chrono::steady_clock::now();
  Console console(isatty(STDERR_FILENO) != 0);
  size_t failures = 0;

  if (!args.outputFolder.empty()) {
    std::error_code ec;
    fs::create_directories(args.outputFolder, ec);
    if (ec || !fs::is_directory(args.outputFolder)) {
      console.failure(args.outputFolder, "cannot create the output folder: " +
                                             (ec ? ec.message() : std::string("a file of that name exists")));
      return 1;
    }
  }

  const CollectedSources sources = collectSources(args.paths);
  for (const auto& problem : sources.problems) {
    console.failure(problem.path, problem.reason);
    ++failures;
  }
  const PlannedJobs plan = planJobs(sources.documents, args.outputFolder);
  for (const auto& [source, reason] : plan.clashes) {
    console.failure(source, reason);
    ++failures;
  }

  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  BatchOptions options;
  options.parallelFiles = args.jobs > 0 ? args.jobs : static_cast<int>(cores);
  if (static_cast<size_t>(options.parallelFiles) > plan.jobs.size())
    options.parallelFiles = static_cast<int>(std::max<size_t>(1, plan.jobs.size()));
  // Files in parallel share the cores; a lone file gets them all.
  options.threadsPerFile = static_cast<int>(std::max(1u, cores / static_cast<unsigned>(options.parallelFiles)));
  options.interlaced = args.interlaced;
  options.composite = args.composite;

  std::mutex stateMutex;
  std::condition_variable changed;
  ProgressState state;
  state.total = plan.jobs.size();
  size_t converted = 0;
  bool allDone = plan.jobs.empty();

  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime).count(); };

  BatchObserver observer;
  observer.started = [&](size_t index) {
    std::lock_guard<std::mutex> lock(stateMutex);
    state.current = plan.jobs[index].source.string();
    changed.notify_one();
  };
  observer.finished = [&](size_t index, const ConversionOutcome& outcome) {
    const std::string source = plan.jobs[index].source.string();
    if (outcome.converted) {
      for (const auto& w : outcome.warnings) console.warning(source, w);
    } else {
      console.failure(source, outcome.error);
    }
    std::lock_guard<std::mutex> lock(stateMutex);
    ++state.done;
    if (outcome.converted) ++converted;
    changed.notify_one();
  };

  std::thread worker;
  if (!plan.jobs.empty()) {
    worker = std::thread([&] {
      convertAll(plan.jobs, options, observer);
      std::lock_guard<std::mutex> lock(stateMutex);
      allDone = true;
      changed.notify_one();
    });
  }
  // Redraw on every start and finish, and twice a second so the time left moves.
  for (;;) {
    ProgressState snapshot;
    {
      std::unique_lock<std::mutex> lock(stateMutex);
      if (allDone) break;
      changed.wait_for(lock, std::chrono::milliseconds(500));
      if (allDone) break;
      state.elapsedSeconds = elapsed();
      snapshot = state;
    }
    console.progress(snapshot);
  }
  if (worker.joinable()) worker.join();
  console.clearProgress();

  const size_t attempted = plan.jobs.size() + failures;
  failures += plan.jobs.size() - converted;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", elapsed());
  if (attempted == 0) {
    std::printf("No Photoshop documents found.\n");
  } else {
    std::printf("Converted %zu of %zu document%s in %s s", converted, attempted, attempted == 1 ? "" : "s", seconds);
    if (failures > 0) std::printf("; %zu failed", failures);
    std::printf(".\n");
  }
  return failures == 0 ? 0 : 1;
}
