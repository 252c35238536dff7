#pragma once
// The common error report: the modal box that names a failure, the
// procedure it happened in and the step (see shell/trap.h).
#include "platform/dialogs.h"

#include <QString>

namespace shell {

// The text of the report box.
QString errorReportText(const QString& description, const QString& location, int step);

class ErrorReport {
 public:
  explicit ErrorReport(platform::Dialogs& dialogs) : dialogs_(dialogs) {}
  // Shows the modal "Application Error" box and returns when it is closed.
  void show(const QString& description, const QString& location, int step);

 private:
  platform::Dialogs& dialogs_;
};

}  // namespace shell
