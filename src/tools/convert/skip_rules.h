#pragma once
// The documents a run leaves alone because their results already exist:
// --skip-up-to-date (the result is newer than the source) and --no-clobber
// (any file at the result is kept).
#include <filesystem>
#include <vector>

#include "tools/convert/run_plan.h"

namespace convert_cli {

struct SkipRules {
  bool skipUpToDate = false;
  bool noClobber = false;
};

// True when `result` is a file whose modification time is later than the
// source's, and which no other version of the program wrote (see
// result_stamp.h). Equal times count as out of date: on a file system with
// coarse times a source saved in the same second as its result is converted
// again.
bool resultIsUpToDate(const std::filesystem::path& source, const std::filesystem::path& result);

// Marks the Convert entries of `plan` that the rules skip.
void applySkipRules(std::vector<PlannedDocument>& plan, const SkipRules& rules);

}  // namespace convert_cli
