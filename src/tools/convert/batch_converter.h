#pragma once
// Converts a list of documents to PNG files, several at once. Each document
// is opened and saved by the image engine; a failure is recorded with its
// reason and never stops the others.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace convert_cli {

struct ConversionJob {
  std::filesystem::path source;
  std::filesystem::path destination;
};

struct ConversionOutcome {
  bool converted = false;
  std::string error;                  // why not, when !converted
  std::vector<std::string> warnings;  // remarks on a written result
};

// Pairs each document with its result path (outputFolder empty: beside the
// source). A document whose result path is already taken by an earlier one
// is not converted: `clashes` gets it with the reason, so one result never
// silently replaces another from the same run.
struct PlannedJobs {
  std::vector<ConversionJob> jobs;
  std::vector<std::pair<std::string, std::string>> clashes;  // source, reason
};
PlannedJobs planJobs(const std::vector<std::filesystem::path>& documents, const std::filesystem::path& outputFolder);

struct BatchOptions {
  int parallelFiles = 1;  // >= 1
  int threadsPerFile = 1;  // compression threads of each conversion
  bool interlaced = false;
  bool composite = false;
};

// Called from the worker threads, one call at a time: `started` before a
// document is opened, `finished` after it is done.
struct BatchObserver {
  std::function<void(size_t index)> started;
  std::function<void(size_t index, const ConversionOutcome&)> finished;
};

// Converts every job; returns the outcomes in job order.
std::vector<ConversionOutcome> convertAll(const std::vector<ConversionJob>& jobs, const BatchOptions& options,
                                          const BatchObserver& observer);

// One conversion, exceptions turned into an outcome.
ConversionOutcome convertOne(const ConversionJob& job, const BatchOptions& options);

}  // namespace convert_cli
