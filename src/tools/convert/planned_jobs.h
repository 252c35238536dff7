#pragma once
// The jobs of a run, and the documents left out because their results would
// clash with an earlier one's.
#include "tools/convert/conversion_job.h"

#include <string>
#include <utility>
#include <vector>

namespace convert_cli {

struct PlannedJobs {
  std::vector<ConversionJob> jobs;
  std::vector<std::pair<std::string, std::string>> clashes;  // source, reason
};

}  // namespace convert_cli
