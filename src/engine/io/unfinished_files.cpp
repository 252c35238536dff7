#include "engine/io/unfinished_files.h"

#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "engine/io/signal_safe_slots.h"

namespace engine {
namespace {

struct UnfinishedPath {
  char path[PATH_MAX + 1];
};

SignalSafeSlots<UnfinishedPath>& unfinished() {
  static SignalSafeSlots<UnfinishedPath> slots;  // constructed before any handler is installed
  return slots;
}

void removeAll() {
  unfinished().find([](const UnfinishedPath& entry) {
    ::unlink(entry.path);
    return false;  // visit every one
  });
}

extern "C" void onTermination(int signal) {
  removeAll();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

void registerUnfinishedFile(const std::string& path) {
  if (path.size() > PATH_MAX) return;  // no such file can have been created
  auto* slot = unfinished().claim();
  std::memcpy(slot->contents.path, path.c_str(), path.size() + 1);
  SignalSafeSlots<UnfinishedPath>::publish(slot);
}

void forgetUnfinishedFile(const std::string& path) {
  auto* slot = unfinished().find([&](const UnfinishedPath& entry) { return path == entry.path; });
  if (slot != nullptr) SignalSafeSlots<UnfinishedPath>::release(slot);
}

void removeUnfinishedFilesOnTermination() {
  (void)unfinished();
  struct sigaction action {};
  action.sa_handler = onTermination;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

void removeUnfinishedFilesNow() { removeAll(); }

}  // namespace engine
