#pragma once
// An automation host whose objects record every call, in order, as one line
// of text, and fail on command:
//   "create Photoshop.Application"
//   "Application.Open(C:\pics\a.psd)"
//   "create Photoshop.PNGSaveOptions"
//   "PNGSaveOptions.Interlaced = false"
//   "Document.SaveAs(C:\pics\a.png, PNGSaveOptions, true)"
//   "Document.Close()"
//   "Application.quit()"
#include "platform/automation_host.h"

#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace fakes {

class FakeAutomationHost final : public platform::AutomationHost {
 public:
  platform::AutomationRef create(const QString& progId) override;
  void shutdown() override { ++shutdowns; }

  // Every call whose text starts with `prefix` fails with `failure` (after
  // being recorded).
  void failWhen(const QString& prefix, platform::Failure failure) { failures.emplace_back(prefix, std::move(failure)); }

  // Records a call and raises its failure, if one was ordered.
  void record(const QString& call);

  QStringList calls;
  std::vector<std::pair<QString, platform::Failure>> failures;
  // Runs after each call is recorded (before it fails or returns).
  std::function<void(const QString& call)> onCall;
  int shutdowns = 0;
};

}  // namespace fakes
