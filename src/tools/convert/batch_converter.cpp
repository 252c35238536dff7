#include "tools/convert/batch_converter.h"

#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <thread>

#include "engine/document.h"
#include "tools/convert/output_name.h"

namespace convert_cli {

namespace fs = std::filesystem;

PlannedJobs planJobs(const std::vector<fs::path>& documents, const fs::path& outputFolder) {
  PlannedJobs plan;
  std::map<std::string, std::string> claimedBy;  // normalised result path -> source
  for (const auto& source : documents) {
    const fs::path destination = pngPathFor(source, outputFolder);
    std::error_code ec;
    const std::string key = fs::absolute(destination, ec).lexically_normal().string();
    const auto [it, fresh] = claimedBy.emplace(key, source.string());
    if (!fresh) {
      plan.clashes.emplace_back(source.string(), "not converted: its result \"" + destination.string() +
                                                     "\" is already the result of \"" + it->second + "\"");
      continue;
    }
    plan.jobs.push_back({source, destination});
  }
  return plan;
}

ConversionOutcome convertOne(const ConversionJob& job, const BatchOptions& options) {
  ConversionOutcome outcome;
  try {
    engine::OpenOptions open;
    open.forceComposite = options.composite;
    if (options.maxPixels) open.maxPixels = options.maxPixels;
    auto document = engine::Document::open(job.source.string(), open);
    engine::SaveOptions save;
    save.interlaced = options.interlaced;
    save.memoryBudget = options.memoryBudget;
    save.threads = options.threadsPerFile;
    outcome.warnings = document->saveAsPng(job.destination.string(), save);
    outcome.converted = true;
  } catch (const std::bad_alloc&) {
    outcome.error = "there is not enough memory to convert this document";
  } catch (const std::exception& e) {
    outcome.error = e.what();
  }
  return outcome;
}

std::vector<ConversionOutcome> convertAll(const std::vector<ConversionJob>& jobs, const BatchOptions& options,
                                          const BatchObserver& observer) {
  std::vector<ConversionOutcome> outcomes(jobs.size());
  std::atomic<size_t> next{0};
  std::mutex report;

  auto work = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++) {
      if (observer.started) {
        std::lock_guard<std::mutex> lock(report);
        observer.started(i);
      }
      outcomes[i] = convertOne(jobs[i], options);
      if (observer.finished) {
        std::lock_guard<std::mutex> lock(report);
        observer.finished(i, outcomes[i]);
      }
    }
  };

  const size_t workers = std::min<size_t>(jobs.size(), static_cast<size_t>(std::max(1, options.parallelFiles)));
  std::vector<std::thread> threads;
  for (size_t t = 1; t < workers; ++t) threads.emplace_back(work);
  work();  // the calling thread converts too
  for (auto& t : threads) t.join();
  return outcomes;
}

}  // namespace convert_cli
