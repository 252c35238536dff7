#pragma once
// The automation host of the Linux build: "Photoshop.Application" and
// "Photoshop.PNGSaveOptions" are served by Tessavane's own engine, running as
// a separate server process (tessavane-engine) so that a damaged or hostile
// document can never take the window and its list down with it.
//
// Creating an object starts the server when none runs; the application's
// "quit" ends it. A call that gets no answer within the time limit, or whose
// server dies, fails with a plain description; the next call starts a fresh
// server, and the application object carries over to it, so one bad document
// costs only its own calls. Documents and save options belong to the server
// that made them.
//
// Every call is synchronous. While it waits, `whileWaiting` runs again and
// again (by default: let non-input events such as painting through), so the
// window keeps drawing but takes no input until the call returns.
#include "platform/automation_host.h"
#include "platform/qt/core/engine_server_options.h"

#include <QString>
#include <memory>

namespace platform {

class EngineConnection;

class EngineServerHost final : public AutomationHost {
 public:
  explicit EngineServerHost(EngineServerOptions options);
  ~EngineServerHost() override;
  EngineServerHost(const EngineServerHost&) = delete;
  EngineServerHost& operator=(const EngineServerHost&) = delete;

  AutomationRef create(const QString& progId) override;
  void shutdown() override;

  // The running server's process id, 0 when none runs.
  qint64 serverProcessId() const;
  // How many servers this host has started so far.
  int serversStarted() const;

 private:
  std::shared_ptr<EngineConnection> connection_;
};

// tessavane-engine beside the running program.
QString engineServerBesideProgram();

// The server the window runs: beside the program (a build folder), else in
// the installed tree's libexec/tessavane/; the one beside the program when
// neither is there, so the failure names the usual place.
QString locateEngineServer();

}  // namespace platform
