#include "engine/io/unfinished_files.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace engine {
namespace {

enum SlotState : int { kFree = 0, kFilling = 1, kInUse = 2 };

// Fixed storage: the signal handler may only touch memory that exists
// without allocation, and only call async-signal-safe functions.
struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX + 1] = {};
};

Slot g_slots[kMaxUnfinishedFiles];

void removeAll() {
  for (Slot& slot : g_slots) {
    if (slot.state.load(std::memory_order_acquire) == kInUse) ::unlink(slot.path);
  }
}

extern "C" void onTermination(int signal) {
  removeAll();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

void registerUnfinishedFile(const std::string& path) {
  if (path.size() > PATH_MAX) return;
  for (Slot& slot : g_slots) {
    int expected = kFree;
    if (slot.state.compare_exchange_strong(expected, kFilling, std::memory_order_acq_rel)) {
      std::memcpy(slot.path, path.c_str(), path.size() + 1);
      slot.state.store(kInUse, std::memory_order_release);
      return;
    }
  }
}

void forgetUnfinishedFile(const std::string& path) {
  for (Slot& slot : g_slots) {
    if (slot.state.load(std::memory_order_acquire) == kInUse && path == slot.path) {
      int expected = kInUse;
      if (slot.state.compare_exchange_strong(expected, kFilling, std::memory_order_acq_rel)) {
        slot.path[0] = '\0';
        slot.state.store(kFree, std::memory_order_release);
      }
      return;
    }
  }
}

void removeUnfinishedFilesOnTermination() {
  struct sigaction action {};
  action.sa_handler = onTermination;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

void removeUnfinishedFilesNow() { removeAll(); }

}  // namespace engine
