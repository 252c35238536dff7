#pragma once
// What the recursive folder walk works with.
#include "platform/services.h"

#include <QString>
#include <functional>

namespace fsutil {

// Shows the common error report for a failure: description, location string,
// step number. Returns when the user has closed it.
using FailureReport = std::function<void(const QString& description, const QString& location, int step)>;

// What the walk works with: the file system, the event pump and the path
// style of services, and the error report for the failures it reports.
struct FolderWalkContext {
  platform::Services& services;
  FailureReport report;
};

}  // namespace fsutil
