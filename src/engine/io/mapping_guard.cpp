#include "engine/io/mapping_guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <mutex>

#include "engine/io/signal_safe_slots.h"

namespace engine {
namespace {

using Slots = SignalSafeSlots<MappingGuard::Range>;

Slots& guardedRanges() {
  static Slots slots;
  return slots;
}

uintptr_t g_pageSize = 4096;
struct sigaction g_previous {};

// Hands the fault on as if this handler were not there.
void passOn(int signal, siginfo_t* info, void* context) {
  if (g_previous.sa_flags & SA_SIGINFO) {
    if (g_previous.sa_sigaction != nullptr) {
      g_previous.sa_sigaction(signal, info, context);
      return;
    }
  } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
    g_previous.sa_handler(signal);
    return;
  }
  // Default: returning repeats the faulting access, which now ends the
  // process with SIGBUS as it would have without this handler.
  ::signal(signal, SIG_DFL);
}

extern "C" void onBusError(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
  Slots::Slot* slot =
      guardedRanges().find([&](const MappingGuard::Range& r) { return address >= r.start && address < r.end; });
  if (slot == nullptr) {
    passOn(signal, info, context);
    return;
  }
  // Zero pages from the faulting one to the end of the mapping: the file ends
  // before them now, so every one of them would fault in turn.
  const uintptr_t page = address & ~(g_pageSize - 1);
  const uintptr_t end = (slot->contents.end + g_pageSize - 1) & ~(g_pageSize - 1);
  void* zeros =
      ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
  if (zeros == MAP_FAILED) {
    passOn(signal, info, context);
    return;
  }
  slot->contents.faulted->store(true, std::memory_order_relaxed);
}

void installHandlerOnce() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    g_pageSize = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &g_previous);
  });
}

}  // namespace

MappingGuard::MappingGuard(const void* start, uint64_t length) {
  installHandlerOnce();
  Slots::Slot* slot = guardedRanges().claim();
  slot->contents.start = reinterpret_cast<uintptr_t>(start);
  slot->contents.end = slot->contents.start + length;
  slot->contents.faulted = &faulted_;
  Slots::publish(slot);
  slot_ = slot;
}

MappingGuard::~MappingGuard() { Slots::release(static_cast<Slots::Slot*>(slot_)); }

bool MappingGuard::faulted() const { return faulted_.load(std::memory_order_relaxed); }

}  // namespace engine
