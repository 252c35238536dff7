#pragma once
// How the automation host runs its conversion engine server.
#include <QString>
#include <functional>

namespace platform {

struct EngineServerOptions {
  // The server executable.
  QString program;
  // How long one call may take before the server is taken for hung.
  int callTimeoutMs = 120000;
  // Runs while a call waits, with the file the call works on (may be empty).
  // Unset: QCoreApplication::processEvents(ExcludeUserInputEvents).
  std::function<void(const QString& file)> whileWaiting;
};

}  // namespace platform
