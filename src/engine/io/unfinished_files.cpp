#include "engine/io/unfinished_files.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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

// Other threads go on running while a termination handler removes the
// files, and could create one after it looked. Creating counts itself in
// `creating`; the handler first sets `ending`, then waits until no creation
// is under way. With sequentially consistent order, a creation either sees
// `ending` (and never creates) or is counted (and the handler waits for it).
std::atomic<int> creating{0};
std::atomic<bool> ending{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "used in a signal handler");

void waitForCreationsUnderWay() {
  // Bounded: the handler's own thread may be the one counted, its open()
  // done (signals arrive after a system call returns) and its file
  // registered before it, so the removal below still finds that file.
  const timespec step{0, 1000000};  // 1 ms
  for (int i = 0; i < 200 && creating.load() != 0; ++i) ::nanosleep(&step, nullptr);
}

void removeAll() {
  unfinished().find([](const UnfinishedPath& entry) {
    ::unlink(entry.path);
    return false;  // visit every one
  });
}

extern "C" void onTermination(int signal) {
  ending.store(true);
  waitForCreationsUnderWay();
  removeAll();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

UnfinishedFileEntry* registerUnfinishedFile(const std::string& path) {
  if (path.size() > PATH_MAX) return nullptr;  // no such file can be created
  auto* slot = unfinished().claim();
  std::memcpy(slot->contents.path, path.c_str(), path.size() + 1);
  SignalSafeSlots<UnfinishedPath>::publish(slot);
  return reinterpret_cast<UnfinishedFileEntry*>(slot);  // opaque to callers
}

int createUnfinishedFile(const std::string& path) {
  creating.fetch_add(1);
  if (ending.load()) {
    creating.fetch_sub(1);
    for (;;) ::pause();  // the handler ends the process
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  const int error = errno;
  creating.fetch_sub(1);
  errno = error;
  return fd;
}

void forgetUnfinishedFile(UnfinishedFileEntry* entry) {
  if (entry != nullptr)
    SignalSafeSlots<UnfinishedPath>::release(reinterpret_cast<SignalSafeSlots<UnfinishedPath>::Slot*>(entry));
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
