#pragma once
// Temporary files left behind by writers that were killed outright (kill -9,
// a power cut): no handler ran to remove them. The next process that writes
// a result into the same folder removes those whose writer no longer exists
// on this machine. A leftover whose process id has since been taken by
// another process stays until that process ends too. Nothing else is ever
// removed, whatever it is called: only names this version gives
// (temporary_names.h), so a file of an owner's that merely looks like a
// temporary one stays.
#include <string>

namespace engine {

// Removes the stale temporary files in `folder`; returns how many.
int removeStaleTemporaryFiles(const std::string& folder);

// The same, at most once per folder in the life of the process, so writing
// many results into one folder reads it once.
void removeStaleTemporaryFilesOnce(const std::string& folder);

}  // namespace engine
